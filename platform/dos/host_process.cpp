#include "platform/dos/host_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace quirn::dos {

namespace {

constexpr int kStagingFd = 100;  // above every descriptor a DOS handle can become
constexpr int kHighestHandleFd = 20;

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

// Runs in the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void StartChild(const HostChild& c, char* const* argv, char* const* envp, int report_fd,
                             const sigset_t& mask) {
  signal(SIGINT, SIG_DFL);
  signal(SIGQUIT, SIG_DFL);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  int err = 0;
  if (::chdir(c.cwd.c_str()) != 0) err = errno;
  // Sources first move out of the way, so that no target overwrites a source still needed.
  int staged[kHighestHandleFd] = {};
  for (size_t i = 0; !err && i < c.fds.size() && i < kHighestHandleFd; ++i) {
    staged[i] = ::fcntl(c.fds[i].second, F_DUPFD, kStagingFd);
    if (staged[i] < 0) err = errno;
  }
  bool wanted[kHighestHandleFd] = {};
  for (size_t i = 0; !err && i < c.fds.size() && i < kHighestHandleFd; ++i) {
    if (::dup2(staged[i], c.fds[i].first) < 0) err = errno;
    wanted[c.fds[i].first] = true;
  }
  for (int fd = 0; !err && fd < kHighestHandleFd; ++fd)
    if (!wanted[fd] && fd != report_fd) ::close(fd);
  if (!err) {
    ::close_range(kHighestHandleFd, static_cast<unsigned>(report_fd) - 1, 0);
    ::close_range(static_cast<unsigned>(report_fd) + 1, ~0u, 0);
  }
  if (!err) {
    ::execve(c.program.c_str(), argv, envp);
    err = errno;
  }
  [[maybe_unused]] const ssize_t n = ::write(report_fd, &err, sizeof err);
  ::_exit(127);
}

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

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    result.error = errno;
    return result;
  }
  // The child's own descriptor numbers must not collide with the report pipe.
  for (int& fd : report)
    if (fd < kHighestHandleFd) {
      const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kHighestHandleFd);
      ::close(fd);
      fd = moved;
    }

  // Passed on from the fork on; blocked until the child's number is known.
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

  const pid_t pid = ::fork();
  if (pid == 0) StartChild(child, argv.data(), envp.data(), report[1], old_mask);
  const int fork_errno = errno;
  g_child = pid > 0 ? pid : 0;
  ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  ::close(report[1]);
  if (pid < 0) {
    result.error = fork_errno;
  } else {
    int err = 0;
    ssize_t n;
    do n = ::read(report[0], &err, sizeof err);
    while (n < 0 && errno == EINTR);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof err)) {
      result.error = err;
    } else if (WIFSIGNALED(status)) {
      result.signaled = true;
      result.code = WTERMSIG(status);
    } else {
      result.code = WEXITSTATUS(status);
    }
  }
  ::close(report[0]);
  ::sigprocmask(SIG_BLOCK, &passed, nullptr);
  g_child = 0;
  for (size_t i = 0; i < std::size(kPassedSignals); ++i) ::sigaction(kPassedSignals[i], &previous[i], nullptr);
  result.ending_signal = g_ending_signal;
  ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  return result;
}

}  // namespace quirn::dos
