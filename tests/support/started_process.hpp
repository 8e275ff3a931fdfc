#pragma once
// Built programs started and left running, for tests that act on them while they work: signals
// sent in the middle of writing a file.
#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quirn::test {

class StartedProcess {
 public:
  // As Run starts it (an empty value in `env` removes a variable); standard input comes from
  // `stdin_path`, standard output and error are kept for Wait.
  StartedProcess(const std::vector<std::string>& argv, const std::string& cwd,
                 const std::map<std::string, std::string>& env = {}, const std::string& stdin_path = "/dev/null");
  ~StartedProcess();  // a process still running is killed
  StartedProcess(const StartedProcess&) = delete;
  StartedProcess& operator=(const StartedProcess&) = delete;

  pid_t pid() const { return pid_; }
  // False once it has ended (and then it is reaped).
  bool Running();
  // The exit status, or 128 + the number of the signal that ended it; -1 when it has not ended
  // within `seconds` (it is killed then).
  int Wait(int seconds = 30);
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::string out_path_, err_path_, out_, err_;
};

// Watches a folder for writes into files whose names begin with "." (where a program writes
// an output that is to replace another file).
class HiddenWriteWatch {
 public:
  explicit HiddenWriteWatch(const std::string& dir);
  ~HiddenWriteWatch();
  HiddenWriteWatch(const HiddenWriteWatch&) = delete;
  HiddenWriteWatch& operator=(const HiddenWriteWatch&) = delete;
  // Waits for such a write while `p` runs: false when `p` ends first or `seconds` pass.
  bool Wait(StartedProcess& p, int seconds = 30);

 private:
  int fd_ = -1;
};

// Whether the folder holds a file whose name begins with ".".
bool HoldsHiddenFile(const std::string& dir);

}  // namespace quirn::test

namespace quirn::test {

// Starts `argv` in `dir` and sends it `sig` as soon as it writes into a hidden file there: in
// the middle of writing its output (the hidden file is still there when the signal is sent). A
// run that gets so far before the signal (a busy machine) is tried again, up to 20 times, each
// time after `prepare`. The status of the run the signal
// caught, as StartedProcess::Wait gives it, or -2 when none was caught.
int SignalMidWrite(const std::string& dir, const std::vector<std::string>& argv, int sig,
                   const std::function<void()>& prepare, const std::map<std::string, std::string>& env = {},
                   const std::string& stdin_path = "/dev/null");

}  // namespace quirn::test
