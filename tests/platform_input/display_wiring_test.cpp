#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <tuple>

#include "platform/bios/bell.hpp"
#include "platform/bios/bios_data_area.hpp"
#include "platform/host/terminal_keyboard.hpp"
#include "platform/machine.hpp"

namespace quirn::test {
namespace {

// Records what the machine hands it and sends the keys it is given at its next Poll.
struct FakeDisplay final : host::Display {
  struct Log {
    int presents = 0;
    int polls = 0;
    int frame_width = 0;
    int text_columns = 0;
    std::vector<double> tones;
    std::vector<uint8_t> codes_to_send;
    std::string terminal_bytes;  // read as from a terminal at the next Poll
    bool close = false;
    int releases = 0;
    std::vector<int> second_row_tops;  // per present: where the second text row begins
    std::vector<uint64_t> versions;    // per present: the frame's version
  };
  Log& log;
  bool wants_frame;
  host::TerminalKeyboard terminal;
  FakeDisplay(Log& l, bool frame) : log(l), wants_frame(frame) {}
  std::string Name() const override { return "fake"; }
  void Present(const host::Frame& frame, const host::TextScanout& text) override {
    ++log.presents;
    log.frame_width = frame.width;
    log.text_columns = text.columns;
    log.second_row_tops.push_back(text.row_top_line.size() > 1 ? text.row_top_line[1] : -1);
    log.versions.push_back(frame.version);
  }
  bool WantsFrame() const override { return wants_frame; }
  void Poll(host::HostInput& input) override {
    ++log.polls;
    for (uint8_t c : log.codes_to_send) input.ScanCode(c);
    log.codes_to_send.clear();
    terminal.Feed(log.terminal_bytes, input.MachineTime(), input);
    log.terminal_bytes.clear();
    if (log.close) input.CloseRequested();
    log.close = false;
  }
  void Tone(double hz) override { log.tones.push_back(hz); }
  void Release() override { ++log.releases; }
};

struct DisplayWiring : ::testing::Test {
  StringOutputSink out;
  FakeDisplay::Log log;
  std::unique_ptr<Machine> Make(bool full_screen, bool wants_frame = false) {
    MachineOptions o;
    o.settings.Set("CLOCK", "virtual");
    o.console = &out;
    o.full_screen = full_screen;
    o.display = [this, wants_frame] { return std::make_unique<FakeDisplay>(log, wants_frame); };
    auto m = std::make_unique<Machine>(std::move(o));
    EXPECT_TRUE(m->Start());
    return m;
  }
};

TEST_F(DisplayWiring, OneFramePresentedPerRetrace) {
  auto m = Make(true, true);
  m->WaitMicros(1000000);
  EXPECT_GE(log.presents, 69);
  EXPECT_LE(log.presents, 71);
  EXPECT_EQ(log.frame_width, 720);
  EXPECT_EQ(log.text_columns, 80);
}

// A program sets the preset row scan once it sees the retrace begin; the frame shown for that
// retrace must have it, and presenting must not take the pulse away from the polling loop.
TEST_F(DisplayWiring, PresetRowScanSetInTheRetraceIsInItsFrame) {
  auto m = Make(true, true);
  m->WaitMicros(5000);
  for (int frame = 0; frame < 3; ++frame) {
    while (m->In(0x3DA) & 0x08) {
    }
    while (!(m->In(0x3DA) & 0x08)) {
    }
    const uint8_t preset = static_cast<uint8_t>(3 + frame);
    m->OutWord(0x3D4, static_cast<uint16_t>(preset << 8 | 0x08));
    log.second_row_tops.clear();
    m->WaitMicros(4000);
    ASSERT_EQ(log.second_row_tops.size(), 1u) << frame;
    EXPECT_EQ(log.second_row_tops[0], 16 - preset) << frame;
  }
}

// A screen left alone is not drawn again: every frame is presented, with the version of the
// picture drawn last, and a new version comes only with a change (a cell written, the cursor's
// or a blinking character's phase).
TEST_F(DisplayWiring, FramesAreDrawnAgainOnlyWhenThePictureChanges) {
  auto m = Make(true, true);
  m->OutWord(0x3D4, 0x200A);  // cursor off
  m->WaitMicros(20000);
  // The presents over `micros`, and the new versions among them.
  auto versions_over = [&](uint64_t micros) {
    const uint64_t before = log.versions.back();
    log.versions.clear();
    m->WaitMicros(micros);
    std::vector<uint64_t> v = log.versions;
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return std::pair{log.versions.size(), v.size() - (v.front() == before ? 1 : 0)};
  };
  EXPECT_EQ(versions_over(1000000), (std::pair<size_t, size_t>{70, 0})) << "a second at rest: one picture";
  m->memory.Write8(FarPtr{0xB800, 2 * 81}, 'Q');
  EXPECT_EQ(versions_over(100000).second, 1u) << "a cell written: one more";
  m->memory.Write8(FarPtr{0xB800, 2 * 81}, 'Q');
  EXPECT_EQ(versions_over(100000).second, 0u) << "the same cell written again leaves the picture";
  m->OutWord(0x3D4, 0x0E0A);  // the cursor on: it blinks every 8 frames
  m->WaitMicros(20000);
  EXPECT_NEAR(static_cast<double>(versions_over(1000000).second), 70.0 / 8, 1.0);
  m->OutWord(0x3D4, 0x200A);
  m->memory.Write8(FarPtr{0xB800, 2 * 81 + 1}, 0x87);  // blinking: every 16 frames
  m->WaitMicros(20000);
  EXPECT_NEAR(static_cast<double>(versions_over(1000000).second), 70.0 / 16, 1.0);
}

TEST_F(DisplayWiring, TextOnlyDisplayGetsNoPixels) {
  auto m = Make(true, false);
  m->WaitMicros(100000);
  EXPECT_GT(log.presents, 0);
  EXPECT_EQ(log.frame_width, 0);
}

TEST_F(DisplayWiring, HostScanCodesGoThroughTheKeyboardToTheBuffer) {
  auto m = Make(true);
  log.codes_to_send = {0xE0, 0x50, 0xE0, 0xD0, 0x1E, 0x9E};
  m->WaitMicros(5000);
  Registers r;
  r.ax = 0x1000;
  m->Interrupt(0x16, r);
  EXPECT_EQ(r.ax, 0x50E0);
  r.ax = 0x1000;
  m->Interrupt(0x16, r);
  EXPECT_EQ(r.ax, 0x1E61);
}

TEST_F(DisplayWiring, ClosedWindowIsAnEscPress) {
  auto m = Make(true);
  log.close = true;
  Registers r;
  r.ax = 0x0000;
  m->Interrupt(0x16, r);
  EXPECT_EQ(r.ax, 0x011B);
}

TEST_F(DisplayWiring, ConsoleProgramIsPolledOnlyWhileItWaits) {
  auto m = Make(false);
  const int before = log.polls;
  for (int i = 0; i < 5000; ++i) m->In(0x61);  // 5 ms of port reads
  EXPECT_EQ(log.polls, before);
  m->WaitMicros(5000);
  EXPECT_GT(log.polls, before);
}

TEST_F(DisplayWiring, PollsAreRateLimitedToOneAMillisecond) {
  auto m = Make(true);
  const int before = log.polls;
  for (int i = 0; i < 10000; ++i) m->In(0x61);  // 10 ms of port reads
  EXPECT_GE(log.polls - before, 9);
  EXPECT_LE(log.polls - before, 11);
}

TEST_F(DisplayWiring, BellSoundsTheSpeakerForAMoment) {
  auto m = Make(false);
  const uint64_t start = m->clock->NowMicros();
  bios::SoundBell(*m);
  EXPECT_GE(m->clock->NowMicros() - start, bios::kBellMicros);
  ASSERT_EQ(log.tones.size(), 2u);
  EXPECT_NEAR(log.tones[0], 896.4, 0.1);
  EXPECT_EQ(log.tones[1], 0.0);
}

// A terminal's mouse reports reach the driver only while a button is held: the pointer
// passing over the terminal moves nothing, and a drag moves it from where it was by the drag's
// way, with the ranges of the reset as with a program's own (the viewer's).
TEST_F(DisplayWiring, TerminalDragsMoveTheDriversPointerByTheirWay) {
  struct Case {
    bool own_ranges;
    uint16_t x, y;  // function 03h after the reports
  } cases[] = {
      {false, 320 + 16, 100 + 16},  // from the middle: 2 columns right, 2 rows down
      {true, 2560 + 16, 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.own_ranges);
    auto m = Make(true);
    Registers r;
    r.ax = 0x0000;
    m->Interrupt(0x33, r);
    if (c.own_ranges) {
      for (const auto& [ax, cx, dx] : {std::tuple{0x07, 0, 5121}, {0x08, 0, 41}, {0x04, 2560, 20}}) {
        r.ax = static_cast<uint16_t>(ax);
        r.cx = static_cast<uint16_t>(cx);
        r.dx = static_cast<uint16_t>(dx);
        m->Interrupt(0x33, r);
      }
    }
    for (const char* report : {"\x1b[<35;70;20M", "\x1b[<35;11;6M", "\x1b[<0;11;6M", "\x1b[<32;12;7M",
                               "\x1b[<0;13;8m", "\x1b[<35;1;1M"}) {
      log.terminal_bytes = report;
      m->WaitMicros(50000);
    }
    r.ax = 0x0003;
    m->Interrupt(0x33, r);
    EXPECT_EQ(r.cx, c.x);
    EXPECT_EQ(r.dx, c.y);
    EXPECT_EQ(r.bx, 0) << "let go";
    r.ax = 0x000B;
    m->Interrupt(0x33, r);
    EXPECT_EQ(static_cast<int16_t>(r.cx), 16) << "mickeys across, 8 per 8 pixels";
    EXPECT_EQ(static_cast<int16_t>(r.dx), 32) << "mickeys down, 16 per 8 pixels";
  }
}

TEST_F(DisplayWiring, ProgramEndGivesTheDisplayBackAfterTheExitProcedures) {
  auto m = Make(true);
  int releases_in_exit_proc = -1;
  m->runtime.AddExitProc([&] { releases_in_exit_proc = log.releases; });
  const int presents = log.presents;
  EXPECT_EQ(RunProgram(*m, [](Machine&, const std::vector<std::string>&) { return 0; }), 0);
  EXPECT_EQ(releases_in_exit_proc, 0);
  EXPECT_EQ(log.releases, 1);
  EXPECT_EQ(log.presents, presents + 1);  // the last screen is shown first
}

}  // namespace
}  // namespace quirn::test
