// The built switcher, started as a host program from its own folder.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/pseudo_terminal.hpp"
#include "tests/support/started_process.hpp"
#include "tests/switch/switch_fixture.hpp"

namespace quirn::switcher {
namespace {

class SwitchProgramTest : public SwitchFixture {
 protected:
  test::RunResult RunBuilt(const std::vector<std::string>& params, std::map<std::string, std::string> vars,
                           const std::string& input = "\r\n") {
    return test::Run(BuiltCommand(params), cwd, BuiltVars(std::move(vars)), input);
  }
  std::vector<std::string> BuiltCommand(const std::vector<std::string>& params) {
    std::filesystem::copy_file(test::BinPath("switch"), cwd + "/SWITCH", std::filesystem::copy_options::overwrite_existing);
    std::vector<std::string> argv = {cwd + "/SWITCH"};
    argv.insert(argv.end(), params.begin(), params.end());
    return argv;
  }
  std::map<std::string, std::string> BuiltVars(std::map<std::string, std::string> vars) const {
    vars["TMP"] = cwd_dos + "\\SWAP";
    vars["QUIRN_CLOCK"] = "virtual";
    return vars;
  }
};

TEST_F(SwitchProgramTest, RunsTheEntryWithEachMediumAndLeavesNoSwapFile) {
  Menu({"0", "00,REC. -x"});
  Child("rec");
  // EMS is switched off first and then XMS as well, so the last round has to swap to a file.
  for (const auto& vars : std::vector<std::map<std::string, std::string>>{
           {}, {{"QUIRN_EMS", "0"}}, {{"QUIRN_EMS", "0"}, {"QUIRN_XMS", "0"}}}) {
    const test::RunResult r = RunBuilt({"p1", "p2"}, vars);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    // The menu's own parameter text is joined to the first command line argument without a blank:
    // "-x" and "p1" become "-xp1".
    EXPECT_EQ(SeenArgs("rec"), (std::vector<std::string>{"-xp1", "p2"}));
    EXPECT_EQ(ListSwap(), "");
  }
  // Each run of the child overwrites rec.modes, so this is the record of the file round: one swap
  // file, readable and writable by its owner alone.
  EXPECT_EQ(Seen("rec", "modes"), "600\n");
}

TEST_F(SwitchProgramTest, ScriptedKeysChooseTheEntry) {
  Menu({"36", "59,REC. f1", "60,REC. f2", "255,REC. held", "00,REC. none"});
  Child("rec");
  // Entries 59 and 60 answer to F1 and F2, 255 to a held shift key, and 00 when the wait ends
  // without a key. In the second script the first key decides, and in the last F2 at 2100 ms comes
  // too late.
  const struct {
    const char* script;
    const char* chosen;
  } cases[] = {
      {"500 press F2\n", "f2\n"},
      {"0 press F1\n+100 press F2\n", "f1\n"},
      {"0 down LShift\n", "held\n"},
      {"# 36 ticks are over after 1,977 ms\n2100 press F2\n", "none\n"},
  };
  for (const auto& c : cases) {
    test::WriteFile(cwd + "/keys.txt", c.script);
    const test::RunResult r = RunBuilt({}, {{"QUIRN_INPUT", cwd + "/keys.txt"}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Seen("rec", "args"), c.chosen) << c.script;
  }
}

// A `*` entry clears the screen before its child runs, and so the terminal the switcher runs in,
// whether or not it waited for a key first (without a wait no frame was shown before).
TEST_F(SwitchProgramTest, ClearingTheScreenClearsTheTerminalBeforeTheChildRuns) {
  for (const char* wait_ticks : {"0", "2"}) {
    SCOPED_TRACE(wait_ticks);
    test::PseudoTerminal tty;
    Menu({wait_ticks, "*REC."});
    Child("rec", 0, "printf child-ran > " + tty.SlavePath());
    const test::RunResult r = RunBuilt({}, {{"QUIRN_TTY", tty.SlavePath()}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The child writes to the same terminal, so the exact text proves the order: cursor home,
    // erase, then the child's output, with nothing before them.
    EXPECT_EQ(tty.ShownUpTo("child-ran"), "\x1b[H\x1b[2Jchild-ran");
  }
}

// Away from any terminal, with standard input at its end, the pause after a run cannot get a
// key: it takes Enter and says so; with a key to come it waits for that key as before.
TEST_F(SwitchProgramTest, ThePauseAfterARunWithoutAKeyboardAssumesEnter) {
  Menu({"0", "00,;REC. paused"});
  Child("rec");
  std::filesystem::copy_file(test::BinPath("switch"), cwd + "/SWITCH", std::filesystem::copy_options::overwrite_existing);
  const std::map<std::string, std::string> vars = {{"TMP", cwd_dos + "\\SWAP"}, {"QUIRN_CLOCK", "virtual"}};
  const test::RunResult r = test::RunDetached({cwd + "/SWITCH"}, cwd, vars);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "no keyboard: Enter assumed\n");
  EXPECT_EQ(Seen("rec", "args"), "paused\n");
  EXPECT_EQ(ListSwap(), "");

  test::WriteFile(cwd + "/keys.txt", "5000 press Space\n");
  std::map<std::string, std::string> keyed = vars;
  keyed["QUIRN_INPUT"] = cwd + "/keys.txt";
  const test::RunResult waited = test::RunDetached({cwd + "/SWITCH"}, cwd, keyed);
  EXPECT_EQ(waited.exit_code, 0) << waited.err;
  EXPECT_EQ(waited.err, "");
}

TEST_F(SwitchProgramTest, ReportsAFailureAndReadsTheEnterLine) {
  Menu({"0", "00,NOSUCH.EXE"});
  const test::RunResult r = RunBuilt({}, {});
  // The failure shows in the output, not in the exit code. The default input supplies the Enter
  // that the program reads after its message.
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "Switch-Error:\r\nProgram-File not found !!!\r\n");
}

TEST_F(SwitchProgramTest, AProgramThatStaysResidentEndsTheSwitcherWith255) {
  Menu({"0", "00,REC."});
  Child("rec");
  // With EMS and XMS off the swap goes to a file, which gives the check for an empty swap folder
  // something to prove. The child itself exits with 0, so 255 comes from the switcher.
  const test::RunResult r = RunBuilt({}, {{"QUIRN_CHILD_RESIDENT", "1"}, {"QUIRN_EMS", "0"}, {"QUIRN_XMS", "0"}});
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_TRUE(test::FileExists(cwd + "/rec.args"));
  EXPECT_EQ(ListSwap(), "");
}

// SIGINT, SIGTERM or SIGHUP to the switcher while its program runs: the program gets it, the
// switcher waits for the program's end, comes back whole (its swap file read and removed) and
// ends with 128 + the signal's number.
TEST_F(SwitchProgramTest, AnEndingSignalIsPassedOnAndTheSwapFileRemoved) {
  Menu({"0", "00,WAITER."});
  Child("waiter", 0,
        "echo $$ > waiter.pid\n"
        "for s in INT TERM HUP; do trap \"echo $s > waiter.got; kill \\$!; exit 0\" $s; done\n"
        "/usr/bin/sleep 30 & : > waiter.ready; wait\n");
  test::WriteFile(cwd + "/enter.txt", "\r\n");
  const struct {
    int sig;
    const char* name;
  } cases[] = {{SIGINT, "INT"}, {SIGTERM, "TERM"}, {SIGHUP, "HUP"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(cwd + "/waiter.ready");
    std::filesystem::remove(cwd + "/waiter.got");
    test::StartedProcess p(BuiltCommand({}), cwd, BuiltVars({{"QUIRN_EMS", "0"}, {"QUIRN_XMS", "0"}}),
                           cwd + "/enter.txt");
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!test::FileExists(cwd + "/waiter.ready") && p.Running() && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(test::FileExists(cwd + "/waiter.ready")) << p.err();
    EXPECT_NE(ListSwap(), "");  // the switcher is swapped out to its file
    ::kill(p.pid(), c.sig);
    EXPECT_EQ(p.Wait(), 128 + c.sig) << p.out() << p.err();
    EXPECT_EQ(Seen("waiter", "got"), std::string(c.name) + "\n");
    EXPECT_EQ(ListSwap(), "");
    const pid_t waiter = std::stoi(Seen("waiter", "pid"));
    EXPECT_NE(::kill(waiter, 0), 0);  // ended and reaped
  }
}

}  // namespace
}  // namespace quirn::switcher
