/*
 * Runs small programs against scripted input. A test writes a script to a temporary file, builds a
 * machine that reads it, and passes a lambda to RunProgram as the program; the lambda meets the
 * scripted keys and mouse events through the BIOS and mouse interrupts. The clock is virtual, so
 * script times pass as the program waits for a key or calls WaitMicros, and the expected times can
 * be narrow. One test starts a built executable instead and sets it up through environment
 * variables.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/bios/bios_data_area.hpp"
#include "platform/machine.hpp"
#include "tests/support/test_support.hpp"

namespace quirn::test {
namespace {

struct ScriptedRun : ::testing::Test {
  TempDir dir;
  StringOutputSink out;

  std::unique_ptr<Machine> MachineWithScript(const std::string& script) {
    WriteFile(dir / "input.txt", script);
    MachineOptions o;
    o.settings.Set("CLOCK", "virtual").Set("DISPLAY", "headless").Set("INPUT", dir / "input.txt");
    o.console = &out;
    o.host_program_path = "/opt/tools/x.exe";
    return std::make_unique<Machine>(std::move(o));
  }
  // Takes the next key out of the buffer, waiting until there is one. The result has the scan code
  // in the high byte and the character in the low byte.
  static uint16_t ReadKey(Machine& m) {
    Registers r;
    r.ax = 0x1000;
    m.Interrupt(0x16, r);
    return r.ax;
  }
};

TEST_F(ScriptedRun, KeyPressedAtTimeZeroWaitsBeforeTheFirstInstruction) {
  auto m = MachineWithScript("0 press Up\n");
  Registers r;
  const int code = RunProgram(*m, [&](Machine& mm, const std::vector<std::string>&) {
    // Function 11h only looks and doesn't wait, so a key that was not yet there would leave the
    // zero flag set. 48E0h is the Up key of the separate arrow block.
    r.ax = 0x1100;
    mm.Interrupt(0x16, r);
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(r.zero);
  EXPECT_EQ(r.ax, 0x48E0);
}

TEST_F(ScriptedRun, TypedTextArrivesWithShiftedCharactersAndItsTiming) {
  auto m = MachineWithScript("+100 type Hi!\n");
  std::vector<uint16_t> keys;
  std::vector<uint64_t> times;
  RunProgram(*m, [&](Machine& mm, const std::vector<std::string>&) {
    for (int i = 0; i < 3; ++i) {
      keys.push_back(ReadKey(mm));
      times.push_back(mm.clock->NowMicros());
    }
    mm.WaitMicros(100000);  // past the release of the last key
    return 0;
  });
  EXPECT_EQ(keys, (std::vector<uint16_t>{0x2348, 0x1769, 0x0221}));
  ASSERT_EQ(times.size(), 3u);
  EXPECT_GE(times[0], 100000u);
  EXPECT_LT(times[0], 101000u);
  // The third key comes 160 ms after the first, an average of 80 ms per character.
  EXPECT_GE(times[2], 260000u);
  EXPECT_LT(times[2], 261000u);
  EXPECT_EQ(m->memory.Read8(bda::At(bda::kShiftState)) & 0x03, 0);  // LShift released again
}

TEST_F(ScriptedRun, HeldKeyRepeatsUntilReleased) {
  auto m = MachineWithScript("0 down A\n1000 up A\n");
  size_t keys = 0;
  RunProgram(*m, [&](Machine& mm, const std::vector<std::string>&) {
    // Nothing is read until the key has long been released, so the repeats gather in the keyboard
    // buffer and can be counted at leisure.
    mm.WaitMicros(2000000);
    Registers r;
    // Function 01h overwrites AX, so it is set again for each look. The look leaves the key in
    // place; without ReadKey the loop would not end.
    for (r.ax = 0x0100, mm.Interrupt(0x16, r); !r.zero; r.ax = 0x0100, mm.Interrupt(0x16, r)) {
      ReadKey(mm);
      ++keys;
    }
    return 0;
  });
  // The repeats fall at about 500, 592, 683, 775, 867 and 959 ms; the next would be at 1050, after
  // the release.
  EXPECT_EQ(keys, 7u);  // at 0 ms, then 500 ms on every 91.7 ms up to 1000
}

TEST_F(ScriptedRun, FaultyScriptKeepsTheProgramFromStarting) {
  // The first line is valid and due at once, yet the program must not start: the fault in the
  // second line is found beforehand.
  auto m = MachineWithScript("0 press A\n10 press Hyper\n");
  bool ran = false;
  ::testing::internal::CaptureStderr();
  const int code = RunProgram(*m, [&](Machine&, const std::vector<std::string>&) {
    ran = true;
    return 0;
  });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, Machine::kStartFailureExitCode);
  EXPECT_FALSE(ran);
  EXPECT_EQ(err, dir / "input.txt" + ":2: unknown key 'Hyper'\n");
}

TEST_F(ScriptedRun, BuiltProgramRefusesToStartOnAFaultyScriptOrDisplay) {
  WriteFile(dir / "bad.txt", "0 press A\n+10 squeeze A\n");
  struct Case {
    std::map<std::string, std::string> env;
    std::string err;
  };
  const Case cases[] = {
      {{{"QUIRN_INPUT", dir / "bad.txt"}}, dir / "bad.txt" + ":2: unknown action 'squeeze'\n"},
      {{{"QUIRN_INPUT", dir / "none.txt"}}, dir / "none.txt" + ": cannot read the input script: No such file or directory\n"},
      {{{"QUIRN_DISPLAY", "projector"}}, "QUIRN_DISPLAY: unknown display 'projector' (window, terminal or headless)\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = test::Run({BinPath("tabsqz")}, dir.path(), c.env);
    EXPECT_EQ(r.exit_code, Machine::kStartFailureExitCode) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");  // not even the usage text: the program did not start
  }
}

TEST_F(ScriptedRun, CellsAndShotSnapshotsOfTheScreen) {
  auto m = MachineWithScript("10 cells " + (dir / "cells.txt") + "\n10 shot " + (dir / "frame.png") +
                             "\n20 press Esc\n");
  RunProgram(*m, [&](Machine& mm, const std::vector<std::string>&) {
    const char* text = "HELLO";
    for (int i = 0; text[i]; ++i)
      mm.memory.Write16(FarPtr{0xB800, static_cast<uint16_t>(2 * i)}, static_cast<uint16_t>(0x1F00 | text[i]));
    // Waiting for Esc at 20 ms lets the clock pass 10 ms, when both snapshots are taken, after the
    // text has been written.
    ReadKey(mm);
    return 0;
  });
  const std::string cells = ReadFile(dir / "cells.txt");
  EXPECT_EQ(cells.rfind("HELLO ", 0), 0u) << cells.substr(0, 100);
  // A blank line separates the characters from the attributes, which take two hex digits per cell:
  // five cells of 1Fh, then an untouched one of 07h.
  const size_t attributes = cells.find("\n\n");
  ASSERT_NE(attributes, std::string::npos);
  EXPECT_EQ(cells.substr(attributes + 2, 12), "1F1F1F1F1F07");
  // The first byte of a PNG file is 89h; the letters follow it.
  EXPECT_EQ(ReadFile(dir / "frame.png").substr(1, 3), "PNG");
}

TEST_F(ScriptedRun, CloseEndsTheProgramAsEscWould) {
  auto m = MachineWithScript("50 close\n");
  uint16_t key = 0;
  RunProgram(*m, [&](Machine& mm, const std::vector<std::string>&) {
    key = ReadKey(mm);
    return 0;
  });
  // Scan code 01h with character 1Bh, the same key that Esc gives.
  EXPECT_EQ(key, 0x011B);
}

TEST_F(ScriptedRun, MouseMovesAndButtonsReachTheDriver) {
  auto m = MachineWithScript("0 mouse 100 50\n5 button left down\n");
  Registers at_start, later;
  RunProgram(*m, [&](Machine& mm, const std::vector<std::string>&) {
    at_start.ax = 0x03;
    mm.Interrupt(0x33, at_start);
    // The button goes down at 5 ms, so the first query must come before this wait and the second
    // after it.
    mm.WaitMicros(10000);
    later.ax = 0x03;
    mm.Interrupt(0x33, later);
    return 0;
  });
  EXPECT_EQ(at_start.cx, 100);
  EXPECT_EQ(at_start.dx, 50);
  EXPECT_EQ(at_start.bx, 0);
  EXPECT_EQ(later.bx, 1);
}

}  // namespace
}  // namespace quirn::test
