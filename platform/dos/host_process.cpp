/*
 * Starts a host program with a chosen folder, environment and set of descriptors, and waits for
 * its end. The parent builds the argument arrays and a report pipe before the fork; the child then
 * rearranges its descriptors and execs. A successful exec closes the pipe unseen, while a failed
 * step sends its errno through it, which is how the parent tells a failed start from a program's
 * own exit code.
 */
#include "platform/dos/host_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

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

// Runs in the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void StartChild(const HostChild& c, char* const* argv, char* const* envp, int report_fd) {
  signal(SIGINT, SIG_DFL);
  signal(SIGQUIT, SIG_DFL);
  int err = 0;
  if (::chdir(c.cwd.c_str()) != 0) err = errno;
  // Sources first move out of the way, so that no target overwrites a source still needed.
  int staged[kHighestHandleFd] = {};
  for (size_t i = 0; !err && i < c.fds.size() && i < kHighestHandleFd; ++i) {
    // F_DUPFD picks a free number from 100 up. With the pairs 0<-1 and 1<-0, a direct dup2 would
    // overwrite 0 before it was read.
    staged[i] = ::fcntl(c.fds[i].second, F_DUPFD, kStagingFd);
    if (staged[i] < 0) err = errno;
  }
  bool wanted[kHighestHandleFd] = {};
  for (size_t i = 0; !err && i < c.fds.size() && i < kHighestHandleFd; ++i) {
    // dup2 leaves the target without close-on-exec, so it survives the exec; targets must lie in
    // 0..19 to index `wanted`.
    if (::dup2(staged[i], c.fds[i].first) < 0) err = errno;
    wanted[c.fds[i].first] = true;
  }
  for (int fd = 0; !err && fd < kHighestHandleFd; ++fd)
    if (!wanted[fd] && fd != report_fd) ::close(fd);
  // The two ranges spare only the report pipe, and close the staging copies too.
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
  for (const char c : tail) {
    if (c == '"') {
      quoted = !quoted;
      // A quote alone opens an argument, so "" yields an empty one, and ab"c d" yields abc d.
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
      // Ends numbered below 20 would be overwritten or closed while the child sets up its handles.
      const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kHighestHandleFd);
      ::close(fd);
      fd = moved;
    }

  struct sigaction ignore {}, old_int {}, old_quit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);

  const pid_t pid = ::fork();
  if (pid == 0) StartChild(child, argv.data(), envp.data(), report[1]);
  // Saved at once, since close may change errno.
  const int fork_errno = errno;
  ::close(report[1]);
  if (pid < 0) {
    result.error = fork_errno;
  } else {
    int err = 0;
    ssize_t n;
    // The read ends with 0 bytes once exec closes the child's end; the parent's own write end must
    // be closed first or it would wait forever.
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
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  return result;
}

}  // namespace quirn::dos
