#pragma once
// Fixtures shared by the tests: temporary folders, files, and runs of the built programs.
#include <map>
#include <string>
#include <vector>

namespace quirn::test {

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Makes `path` the host's current directory for its lifetime and then returns to the former one.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& path);
  ~WorkingDirectory();
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::string previous_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// The path of a built program in build/bin.
std::string BinPath(const std::string& name);

// In a child just forked: enters `cwd` (unless empty), applies `env` (an empty value removes a
// variable) and executes `argv`; exits 126 when it cannot enter `cwd`, 127 when exec fails.
[[noreturn]] void ExecInChild(const std::vector<std::string>& argv, const std::string& cwd,
                              const std::map<std::string, std::string>& env);

struct RunResult {
  int exit_code = -1;  // the exit status, or 128 + signal number
  std::string out;
  std::string err;
};

// Runs `argv` (argv[0] is the path of the program) in `cwd`, with the test's environment plus
// `env` (an empty value removes a variable), feeding `input` to its standard input.
RunResult Run(const std::vector<std::string>& argv, const std::string& cwd = "",
              const std::map<std::string, std::string>& env = {}, const std::string& input = "");

// Run as a program started away from any terminal and window: in a session of its own
// (setsid), so that it has no controlling terminal, without DISPLAY and WAYLAND_DISPLAY unless
// `env` gives them, with standard input /dev/null and standard output `out` ("": a pipe read
// into the result; else the file it names, as `> out` makes it). A run that has not ended
// after 30 s is killed (exit code 137), so that a program that hangs fails its test.
RunResult RunDetached(const std::vector<std::string>& argv, const std::string& cwd = "",
                      const std::map<std::string, std::string>& env = {}, const std::string& out = "");

}  // namespace quirn::test
