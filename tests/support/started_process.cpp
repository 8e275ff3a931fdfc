/*
 * Starts programs without waiting for them and sends a signal at the moment one writes into a
 * hidden file. SignalMidWrite joins the parts: an inotify watch on the folder is set up first,
 * then the process is started, and the first matching event leads to the signal. Output goes to
 * temporary files, so a process nobody reads from cannot block on a full pipe; it is loaded into
 * memory when Running first sees the end.
 */
#include "tests/support/started_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "tests/support/test_support.hpp"

namespace quirn::test {

namespace {

// The file is left in place, empty, because the child opens it without O_CREAT.
std::string TempPath() {
  char name[] = "/tmp/quirn-started-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  ::close(fd);
  return name;
}

}  // namespace

StartedProcess::StartedProcess(const std::vector<std::string>& argv, const std::string& cwd,
                               const std::map<std::string, std::string>& env, const std::string& stdin_path)
    : out_path_(TempPath()), err_path_(TempPath()) {
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Opened before ExecInChild changes the directory, so a relative path counts from the test's
    // own directory.
    const int in = ::open(stdin_path.c_str(), O_RDONLY);
    const int out = ::open(out_path_.c_str(), O_WRONLY | O_TRUNC);
    const int err = ::open(err_path_.c_str(), O_WRONLY | O_TRUNC);
    // _exit leaves the exit handlers and the buffered output copied from the test process alone.
    if (in < 0 || out < 0 || err < 0) _exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ExecInChild(argv, cwd, env);
  }
}

StartedProcess::~StartedProcess() {
  // Running also reaps a process that has just ended, so the kill goes to a pid that still belongs
  // to this child.
  if (Running()) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  std::remove(out_path_.c_str());
  std::remove(err_path_.c_str());
}

bool StartedProcess::Running() {
  // Stored statuses are 0 or more and -1 means not ended yet; this check keeps a reaped pid from
  // being waited for again.
  if (status_ >= 0) return false;
  int status = 0;
  // Without WUNTRACED a stopped process is not reported, so it counts as running.
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  out_ = ReadFile(out_path_);
  err_ = ReadFile(err_path_);
  return false;
}

int StartedProcess::Wait(int seconds) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (Running()) {
    if (std::chrono::steady_clock::now() > give_up) {
      ::kill(pid_, SIGKILL);
      while (Running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // The killed process has been reaped by now, and a later call would return its stored
      // status, 137.
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return status_;
}

HiddenWriteWatch::HiddenWriteWatch(const std::string& dir) : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
  if (fd_ < 0 || ::inotify_add_watch(fd_, dir.c_str(), IN_MODIFY) < 0) throw std::runtime_error("inotify failed");
}

HiddenWriteWatch::~HiddenWriteWatch() { ::close(fd_); }

bool HiddenWriteWatch::Wait(StartedProcess& p, int seconds) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // The bytes are read as inotify_event records, so the buffer needs their alignment.
  alignas(inotify_event) char buf[4096];
  while (std::chrono::steady_clock::now() < give_up) {
    pollfd pfd{fd_, POLLIN, 0};
    if (::poll(&pfd, 1, 1) > 0) {
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        if (e->len > 0 && e->name[0] == '.') return true;
        // Records vary in length: a 16-byte header and `len` bytes of padded name. With a `len` of
        // 16 the next one starts 32 bytes further on.
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    if (!p.Running()) return false;
  }
  return false;
}

// Looks at direct entries only; the iterator leaves out "." and "..", which would otherwise match
// in every folder.
bool HoldsHiddenFile(const std::string& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename().string().starts_with(".")) return true;
  return false;
}

}  // namespace quirn::test

namespace quirn::test {

int SignalMidWrite(const std::string& dir, const std::vector<std::string>& argv, int sig,
                   const std::function<void()>& prepare, const std::map<std::string, std::string>& env,
                   const std::string& stdin_path) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    prepare();
    // The watch has to exist before the process starts, or an early write could be missed.
    HiddenWriteWatch watch(dir);
    StartedProcess p(argv, dir, env, stdin_path);
    if (!watch.Wait(p)) continue;
    // Held while we look: the signal must come while the new file is still being written.
    ::kill(p.pid(), SIGSTOP);
    const bool caught = HoldsHiddenFile(dir);
    // Sent to a stopped process, the signal stays pending and takes effect once SIGCONT lets it go
    // on.
    if (caught) ::kill(p.pid(), sig);
    ::kill(p.pid(), SIGCONT);
    // Waited for even when not caught, so that this run is over before the next `prepare`.
    const int status = p.Wait();
    if (caught) return status;
  }
  return -2;
}

}  // namespace quirn::test
