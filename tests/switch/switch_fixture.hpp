#pragma once
// A switcher on a machine in a fresh temporary folder (the host's current directory), with
// SWITCH.INI beside its program file, a swap folder named by TMP, and child programs that are
// shell scripts recording what they see: their arguments (one per line), environment, open
// descriptors, standard input when asked, and the swap folder's files and their modes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.hpp"
#include "switch/switch_main.hpp"
#include "tests/support/test_support.hpp"

namespace quirn::switcher {

struct SwitchFixture : ::testing::Test {
  test::TempDir tmp;
  test::WorkingDirectory working{tmp.path()};
  StringOutputSink out;
  std::string cwd;
  std::string cwd_dos;  // the folder as DOS names it
  Settings settings;
  std::vector<std::string> args;
  // Host environment while the machine is built (its environment block is made from it).
  std::map<std::string, std::optional<std::string>> env;
  std::unique_ptr<Machine> m;

  void SetUp() override {
    char buf[PATH_MAX];
    cwd = ::getcwd(buf, sizeof buf);
    cwd_dos = "C:" + cwd;
    for (char& c : cwd_dos) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_EQ(::mkdir("swap", 0777), 0);
    env["TMP"] = cwd_dos + "\\SWAP";
    env["TEMP"] = std::nullopt;
    env["COMSPEC"] = std::nullopt;
  }
  void TearDown() override {
    m.reset();
    for (auto& [name, value] : saved_env_) value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
  }

  void Menu(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    test::WriteFile(cwd + "/SWITCH.INI", text);
  }

  // A child program `name` (no extension: the menu names it "NAME.") that records into
  // name.args, name.env, name.fds, name.swap, name.modes (and name.stdin with `read_stdin`),
  // then runs `extra` and ends with `exit_code`. `padding` bytes of comment (`pad`) make its
  // image big.
  void Child(const std::string& name, int exit_code = 0, const std::string& extra = "", bool read_stdin = false,
             size_t padding = 0, char pad = 'x') {
    // Its PATH is what the test made of the DOS one; the tools are named by their paths.
    std::string s = "#!/bin/sh\n";
    s += "printf '%s\\n' \"$@\" > " + name + ".args\n";
    s += "/usr/bin/env | /usr/bin/sort > " + name + ".env\n";
    s += "/usr/bin/ls /proc/self/fd | /usr/bin/tr '\\n' ' ' > " + name + ".fds\n";
    s += "/usr/bin/ls -A swap > " + name + ".swap\n";
    s += "for f in swap/*; do [ -e \"$f\" ] && /usr/bin/stat -c %a \"$f\"; done > " + name + ".modes\n";
    if (read_stdin) s += "/usr/bin/cat > " + name + ".stdin\n";
    s += extra + "\nexit " + std::to_string(exit_code) + "\n";
    if (padding) s += "#" + std::string(padding, pad) + "\n";
    test::WriteFile(cwd + "/" + name, s);
    ::chmod((cwd + "/" + name).c_str(), 0755);
  }
  std::string Seen(const std::string& name, const std::string& what) const {
    return test::ReadFile(cwd + "/" + name + "." + what);
  }
  std::vector<std::string> SeenArgs(const std::string& name) const {
    std::vector<std::string> lines;
    std::string text = Seen(name, "args");
    for (size_t pos; (pos = text.find('\n')) != std::string::npos; text.erase(0, pos + 1)) lines.push_back(text.substr(0, pos));
    return lines;
  }

  void Start() {
    for (auto& [name, value] : env) {
      if (!saved_env_.count(name)) {
        const char* old = std::getenv(name.c_str());
        saved_env_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      }
      value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }
    MachineOptions o;
    o.settings = settings;
    o.settings.Set("CLOCK", "virtual");
    o.args = args;
    o.host_program_path = cwd + "/SWITCH.EXE";
    o.console = &out;
    o.program_paragraphs = kProgramParagraphs;
    m = std::make_unique<Machine>(std::move(o));
  }

  // Runs the switcher as a program; its standard input holds `input` (Enter by default) while it runs.
  int RunSwitcher(const std::string& input = "\r\n") {
    if (!m) Start();
    test::WriteFile(cwd + "/stdin.txt", input);
    const int saved = ::dup(0);
    const int fd = ::open((cwd + "/stdin.txt").c_str(), O_RDONLY);
    ::dup2(fd, 0);
    ::close(fd);
    const int code = RunSwitch(*m);
    ::dup2(saved, 0);
    ::close(saved);
    return code;
  }

  // The names in the swap folder, blank-separated.
  std::string ListSwap() const {
    std::string names;
    for (const auto& e : std::filesystem::directory_iterator(cwd + "/swap")) names += e.path().filename().string() + " ";
    return names;
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_env_;
};

}  // namespace quirn::switcher
