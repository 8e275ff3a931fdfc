#pragma once
// Running a host program as a child process and waiting for its end.
#include <string>
#include <vector>

namespace quirn::dos {

struct HostChild {
  std::string program;              // host path of the executable
  std::vector<std::string> args;    // argv[1..]
  std::vector<std::string> env;     // NAME=value
  std::string cwd;                  // host folder it starts in
  // Child descriptor (index) <- parent descriptor; descriptors not listed are closed.
  std::vector<std::pair<int, int>> fds;
};

struct HostExit {
  int error = 0;        // errno of a start that failed (the program never ran)
  bool signaled = false;
  int code = 0;         // exit status, or the signal number
  // SIGINT, SIGTERM, SIGHUP or SIGQUIT that asked the caller to end while the child ran (and
  // was passed on to it); 0 for none.
  int ending_signal = 0;
};

// Starts the child and waits for it. Meanwhile Ctrl-C and Ctrl-\ at the terminal are the
// child's alone, and the signals that end a process, sent to the caller, are passed on to the
// child; the caller learns of them once the child has ended.
HostExit RunHostChild(const HostChild& child);

// The command tail split as a program's arguments: at blanks and tabs; a double-quoted
// stretch keeps its blanks and loses its quotes, and inside it "" stands for one quote.
std::vector<std::string> SplitCommandTail(const std::string& tail);

}  // namespace quirn::dos
