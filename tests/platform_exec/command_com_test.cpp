/*
 * Runs the built COMMAND.COM as a separate process on small shell scripts and checks its output
 * and exit code. Tests write their scripts with Script and then call Run, which returns once the
 * process has ended; the signal test uses a StartedProcess instead, because it must act while the
 * program is running. The last test runs no command processor: it changes COMSPEC in the test's
 * own environment, calls Start and reads the variable back through the machine.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform_exec/machine_fixture.hpp"
#include "tests/support/started_process.hpp"

namespace quirn::dos {
namespace {

struct CommandCom : MachineFixture {
  // The first line lets the host start the file by itself if the mode has execute bits; with 0644
  // it runs only when a shell reads it. The chmod sets the mode exactly, whatever the umask.
  void Script(const std::string& name, const std::string& body, mode_t mode = 0755) {
    test::WriteFile(Host(name), "#!/bin/sh\n" + body);
    ::chmod(Host(name).c_str(), mode);
  }
  test::RunResult Run(const std::vector<std::string>& args, std::map<std::string, std::string> env = {}) {
    std::vector<std::string> argv{test::BinPath("COMMAND.COM")};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::Run(argv, cwd, env);
  }
};

TEST_F(CommandCom, RunsABatchFileThroughTheShell) {
  // Not executable: a batch file is read by the shell, not started.
  Script("job.bat", "echo \"batch [$1] [$2]\"; exit 3\n", 0644);
  // The extension may be left out. /E:1024 must be taken as an option, or it would shift the batch
  // file's arguments.
  for (const char* name : {"JOB.BAT", "job.bat", "JOB"}) {
    const auto r = Run({"/E:1024", "/C", name, "one", "two words"});
    EXPECT_EQ(r.exit_code, 3) << name << r.out << r.err;
    EXPECT_EQ(r.out, "batch [one] [two words]\n") << name;
  }
}

TEST_F(CommandCom, FindsProgramsByTheDosRules) {
  ASSERT_EQ(::mkdir(Host("bin").c_str(), 0755), 0);
  Script("tool.com", "echo com $1\n");
  Script("tool.exe", "echo exe $1\n");
  Script("plain", "echo plain $1; exit 5\n");
  Script("bin/far.exe", "echo far $1\n");
  // The search has to get past a folder that does not exist and an empty entry before it reaches
  // BIN.
  const std::map<std::string, std::string> env{{"QUIRN_DOS_PATH", "C:\\NOWHERE;;" + cwd_dos + "\\BIN"}};
  // Without an extension .com comes before .exe. A trailing dot means "no extension", so PLAIN.
  // finds the file that PLAIN misses. A name with a folder, like .\FAR, is not searched for along
  // the path.
  struct Case {
    const char* name;
    std::string out;
    int code;
  } cases[] = {
      {"TOOL", "com x\n", 0},
      {"TOOL.EXE", "exe x\n", 0},
      {"PLAIN.", "plain x\n", 5},
      {"FAR", "far x\n", 0},
      {".\\FAR", "Bad command or file name\r\n", 1},
      {"PLAIN", "Bad command or file name\r\n", 1},
  };
  for (const auto& c : cases) {
    const auto r = Run({"/c", c.name, "x"}, env);
    EXPECT_EQ(r.out, c.out) << c.name << r.err;
    EXPECT_EQ(r.exit_code, c.code) << c.name;
  }
}

TEST_F(CommandCom, HandsEveryArgumentOnWhole) {
  // The brackets show where each argument begins and ends: an empty one followed by z prints
  // "[][z]".
  const std::string body = "for a; do printf '[%s]' \"$a\"; done; echo\n";
  Script("show.bat", body, 0644);
  Script("show", body);
  struct Case {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{"", "z"}, "[][z]\n"},
      {{"a b", ""}, "[a b][]\n"},
      {{"tab\there", "x"}, "[tab\there][x]\n"},
      // Quotes, blanks and what a shell would expand stay one argument with their bytes.
      {{"one\" \"--two"}, "[one\" \"--two]\n"},
      {{"\"", "\"\"", "a\"\"b"}, "[\"][\"\"][a\"\"b]\n"},
      {{"\"quoted\"", "end\""}, "[\"quoted\"][end\"]\n"},
      {{"$HOME", "`id`", "$(id)", "'single'", "back\\slash\\"}, "[$HOME][`id`][$(id)]['single'][back\\slash\\]\n"},
  };
  // The first name is read by the shell, the second started directly; arguments must survive both
  // ways.
  for (const char* name : {"SHOW.BAT", "SHOW."}) {
    for (const auto& c : cases) {
      std::vector<std::string> args{"/C", name};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const auto r = Run(args);
      EXPECT_EQ(r.out, c.out) << name << " " << c.out << r.err;
    }
  }
}

// SIGTERM to the command processor while its program runs reaches the program; the command
// processor ends after it, as the signal would have ended it.
TEST_F(CommandCom, AnEndingSignalIsPassedOnToTheProgram) {
  // The ready file is made after the trap is set, so the signal cannot come too early. The sleep
  // runs in the background because a shell puts off its trap until a foreground command ends,
  // while `wait` is interrupted at once.
  Script("waiter", "trap 'echo got > waiter.got; kill $!; exit 0' TERM\n/usr/bin/sleep 30 & : > waiter.ready; wait\n");
  test::StartedProcess p({test::BinPath("COMMAND.COM"), "/C", "WAITER."}, cwd);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!test::FileExists(Host("waiter.ready")) && p.Running() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(test::FileExists(Host("waiter.ready"))) << p.err();
  ::kill(p.pid(), SIGTERM);
  // The program itself exits with 0, so 128 + 15 = 143 can only come from the command processor's
  // own end.
  EXPECT_EQ(p.Wait(), 128 + SIGTERM) << p.out() << p.err();
  EXPECT_EQ(test::ReadFile(Host("waiter.got")), "got\n");
}

TEST_F(CommandCom, WithoutOptionStartsTheUsersShell) {
  Script("myshell", "echo interactive \"$#\"\n");
  const auto r = Run({}, {{"SHELL", Host("myshell")}});
  EXPECT_EQ(r.out, "interactive 0\n") << r.err;
  EXPECT_EQ(r.exit_code, 0);
}

TEST_F(CommandCom, EnvironmentNamesItWhenTheHostHasNoComspec) {
  const char* saved = std::getenv("COMSPEC");
  // Copied, because changing the environment may invalidate the pointer from getenv.
  const std::string keep = saved ? saved : "";
  ::unsetenv("COMSPEC");
  Start();
  if (saved) ::setenv("COMSPEC", keep.c_str(), 1);
  EXPECT_EQ(m->runtime.GetEnv("COMSPEC").value_or(""), m->dos.DosNameOfHost(QUIRN_BIN_DIR "/COMMAND.COM"));
  ::setenv("COMSPEC", "C:\\OTHER\\SHELL.COM", 1);
  // A COMSPEC set on the host must win over the built-in choice.
  Start();
  if (saved) ::setenv("COMSPEC", keep.c_str(), 1); else ::unsetenv("COMSPEC");
  EXPECT_EQ(m->runtime.GetEnv("COMSPEC").value_or(""), "C:\\OTHER\\SHELL.COM");
}

}  // namespace
}  // namespace quirn::dos
