// The switcher as a program: the menu, the key wait, the parameters, the redirections, the
// command processor and the report of failures.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/bios/bios_data_area.hpp"
#include "tests/switch/switch_fixture.hpp"

namespace quirn::switcher {
namespace {

using Args = std::vector<std::string>;

class DriverTest : public SwitchFixture {
 protected:
  // Needs the machine, so the tests call Start first. With `release` false the key stays down,
  // which is how a shift key is held until the wait ends.
  void Key(uint8_t code, bool release = true) {
    m->keyboard.Press(KeyCode{code, false}, 0);
    if (release) m->keyboard.Release(KeyCode{code, false}, 0);
  }
};

// Scan code 0x3B is 59, so the first key selects entry 59 within the 36 ticks. The second key must
// not be swallowed by the switcher.
TEST_F(DriverTest, AKeyPressedInTimeChoosesTheEntryWithItsScanCode) {
  Menu({"36", "59,REC. f1", "00,REC. none"});
  Child("rec");
  Start();
  Key(0x3B);  // F1
  Key(0x1E);  // A, left for the program
  ASSERT_EQ(RunSwitcher(), 0);
  EXPECT_EQ(SeenArgs("rec"), Args{"f1"});
  // Head and tail differ while a key is queued. Each buffer entry is a word with the scan code in
  // its high byte, hence head + 1.
  const uint16_t head = m->memory.Read16(bda::At(bda::kKeyboardHead));
  ASSERT_NE(head, m->memory.Read16(bda::At(bda::kKeyboardTail)));
  EXPECT_EQ(m->memory.Read8(bda::At(static_cast<uint16_t>(head + 1))), 0x1E);
}

// Both entries run the same program and both runs get a second key. Entry 59 has the flag, so its
// wait after the run consumes that key; entry 60 has none and leaves it in the buffer.
TEST_F(DriverTest, TheSemicolonFlagWaitsForAKeyAfterTheRun) {
  Menu({"36", "59,;REC.", "60,REC."});
  for (const char* entry : {"59", "60"}) {
    SCOPED_TRACE(entry);
    m.reset();
    Child("rec");
    Start();
    Key(entry[1] == '9' ? 0x3B : 0x3C);
    Key(0x1E);
    ASSERT_EQ(RunSwitcher(), 0);
    const bool key_left = m->memory.Read16(bda::At(bda::kKeyboardHead)) != m->memory.Read16(bda::At(bda::kKeyboardTail));
    EXPECT_EQ(key_left, entry[1] == '0');
  }
}

// No key is pressed, so the key code stays 0. The counter may have moved past 36 by the time it is
// read, hence "at least".
TEST_F(DriverTest, WithoutAKeyTheWaitEndsAtTheTargetTickAndChoosesEntry00) {
  Menu({"36", "59,REC. f1", "00,REC. none"});
  Child("rec");
  ASSERT_EQ(RunSwitcher(), 0);
  EXPECT_EQ(SeenArgs("rec"), Args{"none"});
  EXPECT_GE(m->memory.Read16(bda::At(bda::kTimerTicks)), 36);
}

// 0x2A is the left shift key. It puts nothing into the keyboard buffer, so the 2 ticks run out,
// yet the key still being down selects 255 instead of 00.
TEST_F(DriverTest, AShiftKeyHeldAtTheEndChoosesEntry255) {
  Menu({"2", "255,REC. held", "00,REC. none"});
  Child("rec");
  Start();
  Key(0x2A, false);
  ASSERT_EQ(RunSwitcher(), 0);
  EXPECT_EQ(SeenArgs("rec"), Args{"held"});
}

// No key is pressed, so the key code is 0: an entry 00 wins over the last line, and without one
// the last line is the default unless it is a P line.
TEST_F(DriverTest, WhatRunsWithoutAMatchingEntry) {
  const struct {
    const char* name;
    std::vector<std::string> menu;
    Args args;  // empty: nothing runs
  } cases[] = {
      {"last line as default", {"0", "05,REC. five", "REC. a b"}, {"a", "b"}},
      {"key field 5 never chosen, 00 is", {"0", "5,REC. five", "00,REC. zero", "REC. last"}, {"zero"}},
      {"wait line with a blank", {"0 ", "00,REC. zero"}, {"zero"}},
      {"only the wait line", {"0"}, {}},
      {"last line a P line", {"0", "05,REC. five", "P,1"}, {}},
  };
  // rec.args is the proof that the program ran, so the one from the previous case is deleted
  // first.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink((cwd + "/rec.args").c_str());
    m.reset();
    Menu(c.menu);
    Child("rec");
    EXPECT_EQ(RunSwitcher(), 0);
    if (c.args.empty())
      EXPECT_FALSE(test::FileExists(cwd + "/rec.args"));
    else
      EXPECT_EQ(SeenArgs("rec"), c.args);
  }
}

// The exit code equals the number in the message. Only the start of the text is compared, because
// the address after "at" is not fixed here. The first run has no menu file at all; the second has
// one whose reading fails.
TEST_F(DriverTest, AMenuFileThatCannotBeOpenedOrReadIsARunTimeError) {
  EXPECT_EQ(RunSwitcher(), 2);
  EXPECT_EQ(out.Text().rfind("Runtime error 2 at ", 0), 0u) << out.Text();

  m.reset();
  out.Clear();
  Menu({"0", "00,REC."});
  Child("rec");
  settings.Set("FAIL_READ", "SWITCH.INI");
  EXPECT_EQ(RunSwitcher(), 30);
  EXPECT_EQ(out.Text().rfind("Runtime error 30 at ", 0), 0u) << out.Text();
  EXPECT_FALSE(test::FileExists(cwd + "/rec.args"));
}

TEST_F(DriverTest, CallerParametersWithPAndMLines) {
  // The P line passes only parameters 2 and 3, so X is dropped. Parameter 2 matches the prefix @M:
  // and names 1234:0010; offset 1 skips the "#", and "from memory" is glued to "/A".
  args = {"X", "@m:$12340010", "Y"};
  Menu({"0", "M,@M:,1", "P,2,3", "00,REC. /A"});
  Child("rec");
  Start();
  const std::string text = "#from memory";
  // The extra byte is the string's terminating zero.
  m->memory.WriteBlock(FarPtr{0x1234, 0x10}, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size() + 1));
  ASSERT_EQ(RunSwitcher(), 0);
  // Y lacks the prefix: only its blank is passed.
  EXPECT_EQ(SeenArgs("rec"), (Args{"/Afrom", "memory"}));
}

// The first run covers input, appended output and a new error file. The second, with the same
// program, shows that ">" empties an existing file and ">&>" adds to the error line left by the
// first.
TEST_F(DriverTest, RedirectionsReachTheProgramAndAreUndoneAfterwards) {
  test::WriteFile(cwd + "/in.txt", "typed input\n");
  test::WriteFile(cwd + "/log.txt", "old\n");
  test::WriteFile(cwd + "/new.txt", "to be emptied\n");
  Menu({"0", "00,REC. a <in.txt >>log.txt >&err.txt"});
  Child("rec", 0, "echo out-line; echo err-line >&2", true);
  ASSERT_EQ(RunSwitcher(), 0);
  EXPECT_EQ(SeenArgs("rec"), Args{"a"});
  EXPECT_EQ(Seen("rec", "stdin"), "typed input\n");
  EXPECT_EQ(test::ReadFile(cwd + "/log.txt"), "old\nout-line\n");
  EXPECT_EQ(test::ReadFile(cwd + "/err.txt"), "err-line\n");
  // Written by the switcher's own runtime after the run: it reaches the console again, and the
  // exact match shows that none of the program's lines went there.
  m->runtime.WriteLn("back");
  EXPECT_EQ(out.Text(), "back\r\n");

  m.reset();
  Menu({"0", "00,REC. >new.txt >&>err.txt"});
  ASSERT_EQ(RunSwitcher(), 0);
  EXPECT_EQ(test::ReadFile(cwd + "/new.txt"), "out-line\n");
  EXPECT_EQ(test::ReadFile(cwd + "/err.txt"), "err-line\nerr-line\n");
}

// The exit code is 0 in every case, so only the screen tells failures apart. Even the program's
// own exit code 7 is not passed on.
TEST_F(DriverTest, FailuresAreReportedAndTheSwitcherEndsWithZero) {
  test::WriteFile(cwd + "/data.txt", "not a program");
  const struct {
    const char* entry;
    const char* message;
  } cases[] = {
      {"00,NOSUCH.EXE", "Switch-Error:\r\nProgram-File not found !!!\r\n"},
      {"00,REC. <missing.txt", "Switch-Error:\r\nDOS-ERROR Nr.: 2 !!!\r\n"},
      {"00,REC. >", "Switch-Error:\r\nRedirection Syntax-Error !!!\r\n"},
      {"00,DATA.TXT", "Switch-Error:\r\nDOS-EXEC-ERROR Nr.: 11 !!!\r\n"},
      {"00,REC.", ""},  // exit code 7 is a normal end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    m.reset();
    out.Clear();
    Menu({"0", c.entry});
    Child("rec", 7);
    EXPECT_EQ(RunSwitcher(), 0);
    EXPECT_EQ(out.Text(), c.message);
  }
}

// With both kinds of extra memory off and a disk that fills up, no medium can hold the switcher,
// so the program is never started. This message has no line break after its first part, unlike the
// others.
TEST_F(DriverTest, NoSwapMediumIsASwapError) {
  settings.Set("EMS", "0").Set("XMS", "0").Set("DISK_FULL_AFTER", "100");
  Menu({"0", "00,REC."});
  Child("rec");
  EXPECT_EQ(RunSwitcher(), 0);
  EXPECT_EQ(out.Text(), "Switch-Error:Swap-Error !!!\r\n");
  EXPECT_FALSE(test::FileExists(cwd + "/rec.args"));
}

// The batch file is written in shell syntax and records its parameters one per line.
TEST_F(DriverTest, BatchFilesRunThroughTheCommandProcessorWithSlashC) {
  test::WriteFile(cwd + "/job.bat", "printf '%s\\n' \"$@\" > job.args\n");
  Menu({"0", "00,job.bat p q"});
  ASSERT_EQ(RunSwitcher(), 0);
  EXPECT_EQ(SeenArgs("job"), (Args{"p", "q"}));

  // What the command processor is handed: its COMSPEC options, "/c ", the batch file's path.
  m.reset();
  // The menu from above still applies. Now a recording program stands as the command processor and
  // shows the tail it is given.
  Child("shell");
  env["COMSPEC"] = cwd_dos + "\\SHELL. /opt";
  ASSERT_EQ(RunSwitcher(), 0);
  // A bare name resolves to a path relative to the drive, as written.
  EXPECT_EQ(SeenArgs("shell"), (Args{"/opt", "/c", "C:job.bat", "p", "q"}));
}

// Neither COMSPEC nor PATH leads to a command processor.
TEST_F(DriverTest, WithoutACommandProcessorOnlyBatchFilesFail) {
  env["COMSPEC"] = "C:\\NOWHERE\\COMMAND.COM";
  settings.Set("DOS_PATH", "C:\\NOWHERE");
  test::WriteFile(cwd + "/job.bat", "true\n");
  Menu({"0", "00,JOB.BAT"});
  EXPECT_EQ(RunSwitcher(), 0);
  EXPECT_EQ(out.Text(), "Switch-Error:\r\nCOMMAND.COM not found !!!\r\n");

  // Same environment as above, but this program is started directly and needs no command
  // processor.
  m.reset();
  out.Clear();
  Child("rec");
  Menu({"0", "00,REC."});
  EXPECT_EQ(RunSwitcher(), 0);
  EXPECT_EQ(out.Text(), "");
  EXPECT_TRUE(test::FileExists(cwd + "/rec.args"));
}

TEST_F(DriverTest, ACommandProcessorThatCannotBeCheckedFallsBackToCommandCom) {
  env["COMSPEC"] = "Q:\\COMMAND.COM";
  std::string bin = "C:" + std::string(QUIRN_BIN_DIR);
  // DOS spelling for the host path: "/a/b" becomes "C:\a\b".
  for (char& c : bin) c = c == '/' ? '\\' : c;
  settings.Set("DOS_PATH", bin);
  test::WriteFile(cwd + "/job.bat", "printf '%s\\n' \"$@\" > job.args\n");
  Menu({"0", "00,JOB.BAT ran"});
  EXPECT_EQ(RunSwitcher(), 0);
  EXPECT_EQ(out.Text(), "");
  EXPECT_EQ(SeenArgs("job"), Args{"ran"});
}

// TWO exists with both extensions here, and .COM is taken before .EXE. TOOL lies only in BIN, the
// last part of a PATH whose earlier parts are empty, on a bad drive or missing, so the search must
// get past each of them.
TEST_F(DriverTest, BareNamesAreLookedForHereThenAlongPath) {
  ASSERT_EQ(::mkdir("bin", 0777), 0);
  Child("two.com");
  Child("two.exe");
  Child("bin/tool.exe");
  settings.Set("DOS_PATH", ";;Q:\\NODRIVE;C:\\NOWHERE;" + cwd_dos + "\\BIN");
  Menu({"0", "00,TWO x", "01,TOOL y", "02,BIN\\..\\TOOL z"});
  ASSERT_EQ(RunSwitcher(), 0);
  EXPECT_EQ(SeenArgs("two.com"), Args{"x"});
  EXPECT_FALSE(test::FileExists(cwd + "/two.exe.args"));

  // The menu is rewritten so that each line in turn becomes entry 00. The output is cleared before
  // each run, so the message checked below comes from the second one, whose name has a folder
  // part.
  for (const char* first : {"01", "02"}) {
    m.reset();
    out.Clear();
    Menu({"0", std::string("00,") + (first[1] == '1' ? "TOOL y" : "BIN\\..\\TOOL z")});
    EXPECT_EQ(RunSwitcher(), 0);
  }
  // Only the bare name is looked for along PATH.
  EXPECT_EQ(SeenArgs("bin/tool.exe"), Args{"y"});
  EXPECT_EQ(out.Text(), "Switch-Error:\r\nProgram-File not found !!!\r\n");
}

// The page is 80 x 25 cells of two bytes, 4000 in all. It starts full of 0x41 with the cursor at
// row 10, column 5; a cleared cell is 0x0720, a blank with attribute 7, and the cursor returns to
// 0.
TEST_F(DriverTest, TheStarFlagClearsTheActivePage) {
  Menu({"0", "00,*REC."});
  Child("rec");
  Start();
  m->memory.Fill(FarPtr{0xB800, 0}, 4000, 0x41);
  m->memory.Write16(bda::At(bda::kCursorPositions), 0x0A05);
  ASSERT_EQ(RunSwitcher(), 0);
  for (uint16_t i = 0; i < 4000; i += 2) ASSERT_EQ(m->memory.Read16(FarPtr{0xB800, i}), 0x0720) << i;
  EXPECT_EQ(m->memory.Read16(bda::At(bda::kCursorPositions)), 0);
}

}  // namespace
}  // namespace quirn::switcher
