#include "platform/dos/host_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace quirn::dos {

namespace {

constexpr int kStagingFd = 100;  // above every descriptor a DOS handle can become
constexpr int kHighestHandleFd = 20;

// The pointers lead into `strings`, which must outlive the result and stay unchanged; the closing
// null is what execve expects.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// While a child runs, the signals that end a process are the child's to answer: one sent to the
// caller is passed on, and the caller ends only once the child has ended. What the terminal
// sends reaches the child by itself (they share the process group); a Ctrl-C or Ctrl-\ there
// is the child's alone, as DOS gives the break to the running program.
constexpr int kPassedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
volatile sig_atomic_t g_child = 0;
volatile sig_atomic_t g_ending_signal = 0;

void PassOn(int sig, siginfo_t* info, void*) {
  const bool from_terminal = info && info->si_code == SI_KERNEL;
  if (!from_terminal && g_child > 0) ::kill(static_cast<pid_t>(g_child), sig);
  if (from_terminal && (sig == SIGINT || sig == SIGQUIT)) return;
  if (g_ending_signal == 0) g_ending_signal = sig;
}

// What the child does before its program starts: the current folder, then the DOS handles'
// descriptors in place. Sources first move above every source and every handle number, so
// that no target overwrites a source still needed; every other descriptor closes.
class ChildSetUp {
 public:
  explicit ChildSetUp(const HostChild& c) {
    ::posix_spawn_file_actions_init(&actions_);
    ::posix_spawnattr_init(&attributes_);
    ok_ = ::posix_spawn_file_actions_addchdir_np(&actions_, c.cwd.c_str()) == 0;
    int staging = kStagingFd;
    for (const auto& fd : c.fds) staging = std::max(staging, fd.second + 1);
    bool wanted[kHighestHandleFd] = {};
    for (size_t i = 0; ok_ && i < c.fds.size() && i < kHighestHandleFd; ++i) {
      ok_ = ::posix_spawn_file_actions_adddup2(&actions_, c.fds[i].second, staging + static_cast<int>(i)) == 0;
    }
    for (size_t i = 0; ok_ && i < c.fds.size() && i < kHighestHandleFd; ++i) {
      ok_ = ::posix_spawn_file_actions_adddup2(&actions_, staging + static_cast<int>(i), c.fds[i].first) == 0;
      wanted[c.fds[i].first] = true;
    }
    for (int fd = 0; ok_ && fd < kHighestHandleFd; ++fd) {
      if (!wanted[fd]) ok_ = ::posix_spawn_file_actions_addclose(&actions_, fd) == 0;
    }
    if (ok_) ok_ = ::posix_spawn_file_actions_addclosefrom_np(&actions_, kHighestHandleFd) == 0;
  }
  ~ChildSetUp() {
    ::posix_spawnattr_destroy(&attributes_);
    ::posix_spawn_file_actions_destroy(&actions_);
  }
  ChildSetUp(const ChildSetUp&) = delete;
  ChildSetUp& operator=(const ChildSetUp&) = delete;

  // Starts the program with the signal mask `mask`, Ctrl-C and Ctrl-\ back at their default
  // action; returns 0 or the error of the set-up or of starting the program. The child shares
  // the caller's memory until its program starts, so starting costs nothing that grows with
  // the caller's size.
  int Spawn(const HostChild& c, char* const* argv, char* const* envp, const sigset_t& mask, pid_t& pid) {
    if (!ok_) return ENOMEM;
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    ::posix_spawnattr_setsigmask(&attributes_, &mask);
    ::posix_spawnattr_setsigdefault(&attributes_, &defaults);
    ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    return ::posix_spawn(&pid, c.program.c_str(), &actions_, &attributes_, argv, envp);
  }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
  bool ok_ = false;
};

}  // namespace

std::vector<std::string> SplitCommandTail(const std::string& tail) {
  std::vector<std::string> args;
  std::string arg;
  bool in_arg = false, quoted = false;
  for (size_t i = 0; i < tail.size(); ++i) {
    const char c = tail[i];
    if (c == '"' && quoted && i + 1 < tail.size() && tail[i + 1] == '"') {
      arg += '"';  // a doubled quote inside a quoted stretch stands for itself
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
      in_arg = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (in_arg) args.push_back(arg);
      arg.clear();
      in_arg = false;
    } else if (c != '\r') {
      arg += c;
      in_arg = true;
    }
  }
  if (in_arg) args.push_back(arg);
  return args;
}

HostExit RunHostChild(const HostChild& child) {
  HostExit result;
  std::vector<std::string> argv_strings{child.program};
  argv_strings.insert(argv_strings.end(), child.args.begin(), child.args.end());
  std::vector<std::string> env_strings = child.env;
  const std::vector<char*> argv = Pointers(argv_strings);
  const std::vector<char*> envp = Pointers(env_strings);

  ChildSetUp set_up(child);

  // Passed on from the start on; blocked until the child's number is known.
  struct sigaction pass {};
  pass.sa_sigaction = PassOn;
  pass.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&pass.sa_mask);
  sigset_t passed, old_mask;
  sigemptyset(&passed);
  for (int sig : kPassedSignals) {
    sigaddset(&pass.sa_mask, sig);
    sigaddset(&passed, sig);
  }
  ::sigprocmask(SIG_BLOCK, &passed, &old_mask);
  struct sigaction previous[std::size(kPassedSignals)] = {};
  for (size_t i = 0; i < std::size(kPassedSignals); ++i) {
    ::sigaction(kPassedSignals[i], nullptr, &previous[i]);
    // Ignored stays ignored (nohup), for the child too; Ctrl-C and Ctrl-\ are the child's anyway.
    const bool keyboard = kPassedSignals[i] == SIGINT || kPassedSignals[i] == SIGQUIT;
    if (previous[i].sa_handler != SIG_IGN || keyboard) ::sigaction(kPassedSignals[i], &pass, nullptr);
  }
  g_ending_signal = 0;

  pid_t pid = 0;
  const int spawn_error = set_up.Spawn(child, argv.data(), envp.data(), old_mask, pid);
  g_child = spawn_error == 0 ? pid : 0;
  ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  if (spawn_error != 0) {
    result.error = spawn_error;
  } else {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
      result.signaled = true;
      result.code = WTERMSIG(status);
    } else {
      result.code = WEXITSTATUS(status);
    }
  }
  ::sigprocmask(SIG_BLOCK, &passed, nullptr);
  g_child = 0;
  for (size_t i = 0; i < std::size(kPassedSignals); ++i) ::sigaction(kPassedSignals[i], &previous[i], nullptr);
  result.ending_signal = g_ending_signal;
  ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  return result;
}

}  // namespace quirn::dos
