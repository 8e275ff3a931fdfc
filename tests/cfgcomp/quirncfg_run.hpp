/*
 * Gives the end-to-end tests a folder to fill, a way to run the program there and the output text
 * to expect. Constructing a ProgramFolder copies the program in; a test then writes its files,
 * calls Run and reads them back. DosForm turns host paths into the form shown on the console, on
 * which the expected lines are built.
 */
#pragma once
// Runs of the compiler in a temporary folder that holds a copy of the program, so that folder
// is the program's own directory.
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/test_support.hpp"

namespace quirn::cfgcomp::test {

// "/tmp/a" becomes "C:\TMP\A"; letters outside a to z stay as they are.
inline std::string DosForm(const std::string& host_path) {
  std::string s = "C:" + host_path;
  for (char& c : s) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

inline std::string Banner() {
  return std::string(76, '\xC4') + "\r\n" +
         "*QuirnConfig V1.0 for Quirn V2.00 * Configuration-utility for Quirn*\n\r"
         "(Set options for QUIRN-executable by QUIRN.CFG)\r\n"
         "\b\b(c) The Quirn tools team, free to copy and use\r\n";
}

class ProgramFolder {
 public:
  // The member dir is already constructed when this body runs, so program() has a valid path.
  ProgramFolder() {
    std::filesystem::copy_file(quirn::test::BinPath("quirncfg"), program());
    ::chmod(program().c_str(), 0755);
  }
  std::string program() const { return dir / "quirncfg"; }
  std::string path(const std::string& name) const { return dir / name; }
  // The program's directory as it shows it, with the final backslash.
  std::string dos_dir() const { return DosForm(dir.path()) + "\\"; }
  std::string parsing() const { return "\n\r->Parsing configuration-textfile '" + dos_dir() + "QUIRN.CFG'..."; }

  void Write(const std::string& name, const std::string& bytes) const { quirn::test::WriteFile(path(name), bytes); }
  std::string Read(const std::string& name) const { return quirn::test::ReadFile(path(name)); }

  quirn::test::RunResult Run(const std::vector<std::string>& args = {}, const std::string& cwd = "",
                             std::map<std::string, std::string> env = {}) const {
    std::vector<std::string> argv{program()};
    argv.insert(argv.end(), args.begin(), args.end());
    // Unless a test sets PATH, names must not be found in the directories of the machine the tests
    // run on.
    if (!env.count("PATH")) env["PATH"] = "/nonexistent";
    return quirn::test::Run(argv, cwd.empty() ? dir.path() : cwd, env);
  }

  quirn::test::TempDir dir;
};

}  // namespace quirn::cfgcomp::test
