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

struct RunResult {
  int exit_code = -1;  // the exit status, or 128 + signal number
  std::string out;
  std::string err;
};

// Runs `argv` (argv[0] is the path of the program) in `cwd`, with the test's environment plus
// `env` (an empty value removes a variable), feeding `input` to its standard input.
RunResult Run(const std::vector<std::string>& argv, const std::string& cwd = "",
              const std::map<std::string, std::string>& env = {}, const std::string& input = "");

}  // namespace quirn::test
