// Keys of the viewer and what the screen and the registers show of them.
#include <gtest/gtest.h>

#include "tests/viewmod/viewer_fixture.hpp"
#include "viewmod/message_window.hpp"

namespace quirn::test {
namespace {

// Drives the viewer by keys and mouse, one main-loop pass at a time, and checks what comes of it
// in the scanned-out rows, the CRTC registers and the viewer's own state. A test builds a
// self-viewing file, in some cases with settings bytes changed, starts it and lets ten passes go
// by so that the first screen stands before input comes. Input takes effect only through passes: a
// key put down now is seen by a later pass, so the pass counts between a key and its check are
// part of each test. Distances scrolled are measured in scan lines from start address and preset
// row scan together.
constexpr uint8_t kCtrl = 0x1D, kAlt = 0x38, kLShift = 0x2A, kS = 0x1F, kT = 0x14, kW = 0x11, kEquals = 0x0D,
                  kMinus = 0x0C, kZero = 0x0B, kScrollLock = 0x46, kDown = 0x50, kUp = 0x48, kPgDn = 0x51,
                  kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D, kEnd = 0x4F;
constexpr bool kGrey = true;

std::string Lines(int count, const std::string& tail = "") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Line number " + std::to_string(i) + tail + "\r\n";
  return text;
}

// The module file with bytes of ModuleSettings changed.
std::string WithSettings(const std::string& text, std::initializer_list<std::pair<int, uint8_t>> changes) {
  std::string file = SelfViewingFile(text);
  // The settings begin 52 bytes into the configuration block, and the offsets in `changes` count
  // from there. The bytes are changed in the finished file, before a ViewerRun writes it out, so
  // the viewer starts with them.
  for (const auto& [offset, value] : changes) file[ConfigBlockOffset() + 52 + static_cast<uint32_t>(offset)] = static_cast<char>(value);
  return file;
}

// Byte offsets into ModuleSettings for WithSettings; they must follow the layout of that
// structure, as nothing here checks them against it.
constexpr int kSpeedByte = 29, kAccelDivByte = 31, kAutoStopByte = 14, kWrapEnabledByte = 10, kWrapAtWordsByte = 11;

// The modifiers go down before the key and come up after it. Press runs one pass with the key
// held, and the closing pass lets the viewer see the releases, so a chord costs two passes, which
// matters where a test counts frames.
void Chord(ViewerRun& run, std::initializer_list<uint8_t> modifiers, uint8_t key, bool grey = false) {
  for (uint8_t mod : modifiers) run.Down(mod);
  run.Press(key, grey);
  for (uint8_t mod : modifiers) run.Up(mod);
  run.Pass();
}

// The status line, wherever the message window below it has pushed it.
std::string Status(ViewerRun& run) {
  // The colon tells the status line from the text rows, which begin with "Line number". Columns 76
  // to 79 hold the speed arrows and are cut off. Without a status line the result is empty, and a
  // search in it fails the test.
  for (const auto& row : run.Rows())
    if (row.starts_with("Line:") || row.starts_with("Ofs:")) return row.substr(0, 76);
  return {};
}

// Looks at the start of every row because the message window changes the row that a message or the
// status line stands on.
bool Shows(ViewerRun& run, const std::string& start) {
  const auto rows = run.Rows();
  return std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return r.starts_with(start); });
}
// Scan lines moved since the start, when the text begins at row 20 of video memory: start address
// 22 x 80 with preset row scan 5 gives (22 - 20) x 16 + 5 = 37. It holds for 16-line characters
// and only until the view is moved back in video memory, so the long scroll through the strip
// compares row texts instead.
int Moved(ViewerRun& run) { return (run.StartAddress() / 80 - 20) * 16 + run.PresetRowScan(); }

TEST(ViewerKeys, SpeedKeysStopAtTheCharacterHeightAndAtTheLargestDivider) {
  ViewerRun run(SelfViewingFile(Lines(50)));
  ASSERT_EQ(run.Start(), std::nullopt);
  run.Passes(10);
  // From the starting speed 4 twelve presses reach 16; the other eight must change nothing.
  for (int i = 0; i < 20; ++i) Chord(run, {}, kEquals);
  EXPECT_NE(Status(run).find("\xBASpd:16\xBA"), std::string::npos) << Status(run);
  Chord(run, {}, kZero);
  EXPECT_NE(Status(run).find("\xBASpd:10\xBA"), std::string::npos) << Status(run);
  // At one step a press, 9 lead from 10 down to 1 and 98 more to 1/99, so the last 13 push against
  // the limit.
  for (int i = 0; i < 120; ++i) Chord(run, {}, kMinus);
  EXPECT_NE(Status(run).find("\xBASpd:1/99\xBA"), std::string::npos) << Status(run);
}

TEST(ViewerKeys, WrapWidthKeysKeepToTheirLimitsAndSayWhatTheySet) {
  ViewerRun run(SelfViewingFile(Lines(50, std::string(100, 'x'))));
  ASSERT_EQ(run.Start(), std::nullopt);
  run.Passes(10);
  // Ctrl+Shift+Left halves its way down to 1.
  for (int i = 0; i < 4; ++i) Chord(run, {kCtrl, kLShift}, kLeft, kGrey);
  EXPECT_TRUE(Shows(run, "Wrap-width: 1 (WordWrap ON)"));
  EXPECT_EQ(run.Rows()[0].substr(0, 2), "L ");
  // The width is already 1, so one more step down must leave it there and not run on to 0.
  Chord(run, {kLShift}, kLeft, kGrey);
  EXPECT_EQ(run.state().view.WrapWidth, 1);
  // W from word wrapping to no wrapping; Shift+Right there stays at no wrapping.
  Chord(run, {}, kW);
  Chord(run, {kLShift}, kRight, kGrey);
  // 65533 is the width that stands for no wrapping; a step up from it must not change it.
  EXPECT_EQ(run.state().view.WrapWidth, 65533);
  EXPECT_NE(Status(run).find("\xBANoWrap"), std::string::npos) << Status(run);
  EXPECT_EQ(run.Rows()[0].substr(0, 80), "Line number 1" + std::string(67, 'x'));
}

TEST(ViewerKeys, RawDisplayOnATextWithoutWrappingWrapsAtTheScreenWidthAndShowsOffsets) {
  ViewerRun run(WithSettings(Lines(30, std::string(100, 'y')), {{kWrapEnabledByte, 0}, {kWrapAtWordsByte, 0}}));
  ASSERT_EQ(run.Start(), std::nullopt);
  run.Passes(10);
  EXPECT_NE(Status(run).find("\xBANoWrap"), std::string::npos) << Status(run);
  Chord(run, {kAlt}, kT);
  // Every byte one column, CR and LF included: the second row holds the rest of line 1; the
  // screen ends after 24 x 80 bytes.
  EXPECT_EQ(run.Rows()[0], "Line number 1" + std::string(67, 'y'));
  EXPECT_EQ(run.Rows()[1], std::string(33, 'y') + "\r\nLine number 2" + std::string(32, 'y'));
  // The last byte shown is 24 x 80 - 1 = 1919 = 77Fh. The text has 9 lines of 115 bytes and 21 of
  // 116, 3471 in all, and 1920 of them are 55 %.
  EXPECT_TRUE(Status(run).starts_with("Ofs:      00h-    077Fh\xB3R 55%")) << Status(run);
  EXPECT_NE(Status(run).find("\xBA Wrap "), std::string::npos) << Status(run);
}

TEST(ViewerKeys, LeftBeyondTheLeftEdgeOnlyWithScrollLockClear) {
  ViewerRun run(SelfViewingFile(Lines(30)));
  ASSERT_EQ(run.Start(), std::nullopt);
  run.Passes(10);
  Chord(run, {}, kLeft, kGrey);
  EXPECT_EQ(run.state().view.hoffset, 0);
  Chord(run, {}, kScrollLock);
  Chord(run, {}, kLeft, kGrey);
  EXPECT_EQ(run.state().view.hoffset, -1);
  // At offset -1 a blank column comes in at the left and the text starts in column 1.
  EXPECT_EQ(run.Rows()[0].substr(0, 14), " Line number 1");
  EXPECT_NE(Status(run).find("Pos:  -1"), std::string::npos) << Status(run);
}

TEST(ViewerKeys, HeldRightMovesOnceThenEveryFrameFromTheSecondTickAndStopsAt32767) {
  ViewerRun run(SelfViewingFile(Lines(30)));
  ASSERT_EQ(run.Start(), std::nullopt);
  run.Passes(10);
  run.Down(kRight, kGrey);
  std::vector<int> offsets;
  for (int i = 0; i < 12; ++i) {
    run.Pass();
    offsets.push_back(run.state().view.hoffset);
  }
  run.Up(kRight, kGrey);
  // One column at once; two BIOS ticks (110 ms, eight frames) later one per frame.
  EXPECT_EQ(offsets.front(), 0);  // the key reaches the table in the first pass's frame
  EXPECT_EQ(offsets[1], 1);
  const auto first_repeat = std::find(offsets.begin(), offsets.end(), 2) - offsets.begin();
  // A range, not one number, because the press can fall at different points between two timer
  // ticks.
  EXPECT_GE(first_repeat, 7);
  EXPECT_LE(first_repeat, 10);
  // From the first repeat on each pass adds one column: with the first 2 at index 8, index 11 must
  // hold 5.
  EXPECT_EQ(offsets.back() - offsets[first_repeat], 11 - first_repeat);

  // Set directly to one column short of the limit, which would take tens of thousands of frames to
  // reach. Twenty passes are enough for the first step and for repeats that must then have no
  // effect.
  run.state().view.hoffset = 32766;
  run.Down(kRight, kGrey);
  run.Passes(20);
  run.Up(kRight, kGrey);
  EXPECT_EQ(run.state().view.hoffset, 32767);
}

TEST(ViewerKeys, WithoutAutoStopDownStartsAMotionThatGoesOnAndUpBrakesIt) {
  ViewerRun run(WithSettings(Lines(300), {{kAutoStopByte, 0}}));
  ASSERT_EQ(run.Start(), std::nullopt);
  run.Passes(10);
  Chord(run, {}, kDown, kGrey);
  run.Passes(20);
  const int after_release = Moved(run);
  run.Passes(10);
  EXPECT_EQ(Moved(run) - after_release, 40) << "four lines a frame";
  // The opposite key brings the motion to a stand and does not turn it round: after 30 passes the
  // position must no longer change.
  Chord(run, {}, kUp, kGrey);
  run.Passes(30);
  const int stopped = Moved(run);
  run.Passes(5);
  EXPECT_EQ(Moved(run), stopped);
}

TEST(ViewerKeys, GreatestAccelerationStartsTheMotionInOneFrame) {
  ViewerRun run(WithSettings(Lines(300), {{kSpeedByte, 16}, {kAccelDivByte, 1}}));
  ASSERT_EQ(run.Start(), std::nullopt);
  run.Passes(10);
  run.Down(kDown, kGrey);
  // The first pass brings the key into the table, the second already moves the full 16 lines.
  run.Passes(2);
  EXPECT_EQ(Moved(run), 16);
  run.Pass();
  EXPECT_EQ(Moved(run), 32);
  run.Up(kDown, kGrey);
}

TEST(ViewerKeys, PagesAreIgnoredAtTheirEndOfTheText) {
  ViewerRun run(SelfViewingFile(Lines(60)));
  ASSERT_EQ(run.Start(), std::nullopt);
  run.Passes(10);
  Chord(run, {}, kPgUp, kGrey);
  // A page glide at the default settings takes 39 frames, so 50 passes would show one that had
  // wrongly begun.
  run.Passes(50);
  EXPECT_EQ(Moved(run), 0);
  Chord(run, {}, kEnd, kGrey);
  const uint16_t end_address = run.StartAddress();
  EXPECT_EQ(run.Rows()[23].substr(0, 15), "Line number 60 ");
  Chord(run, {}, kPgDn, kGrey);
  run.Passes(50);
  EXPECT_EQ(run.StartAddress(), end_address);
  EXPECT_EQ(run.PresetRowScan(), 0);
  EXPECT_EQ(run.Rows()[23].substr(0, 15), "Line number 60 ");
}

TEST(ViewerKeys, ScrollingDownStopsWithTheLastLineOnTheLastRowAboveTheStatusLine) {
  ViewerRun run(SelfViewingFile(Lines(40)));
  ASSERT_EQ(run.Start(), std::nullopt);
  run.Passes(10);
  run.Down(kDown, kGrey);
  run.Passes(100);
  run.Up(kDown, kGrey);
  run.Passes(10);
  EXPECT_EQ(run.PresetRowScan(), 0);
  EXPECT_EQ(run.Rows()[0].substr(0, 15), "Line number 17 ");
  EXPECT_EQ(run.Rows()[23].substr(0, 15), "Line number 40 ");
  EXPECT_TRUE(Status(run).starts_with("Line:    17 -    40\xB3T-EOF")) << Status(run);
}

TEST(ViewerKeys, AltTogglesTurnTheirSettingOverAndSayWhichWay) {
  struct Case {
    uint8_t key;
    // A pointer to member, so that one loop can check a different settings byte for each key.
    uint8_t viewmod::ModuleSettings::*setting;
    std::string first, second;  // what the screen shows after the first and the second press
  };
  const Case cases[] = {
      {kS, &viewmod::ModuleSettings::Sound, "Sound OFF", "Sound ON"},
      {0x25, &viewmod::ModuleSettings::CallOldKbHandler, "Old keyboard handler ENABLED.",
       "Old keyboard handler DISABLED."},
      {0x1E, &viewmod::ModuleSettings::AutoStop, "Autostop: OFF", "Autostop: ON"},
      {0x26, &viewmod::ModuleSettings::ShowOfs, "Ofs:", "Line:"},  // no message: the status line
      {0x2E, &viewmod::ModuleSettings::MouseCursor, "Line:", "Line:"},
  };
  for (const Case& c : cases) {
    // A new viewer for each case, so that no message or setting is carried over from the one
    // before.
    ViewerRun run(SelfViewingFile(Lines(60)));
    ASSERT_EQ(run.Start(), std::nullopt);
    run.Passes(10);
    const uint8_t before = run.state().settings.*c.setting;
    Chord(run, {kAlt}, c.key);
    run.Passes(10);
    EXPECT_EQ(run.state().settings.*c.setting, before ? 0 : 1) << c.first;
    EXPECT_TRUE(Shows(run, c.first)) << c.first;
    Chord(run, {kAlt}, c.key);
    // The first message is still up here, so the second must take its place and not wait for it to
    // close.
    run.Passes(10);
    EXPECT_EQ(run.state().settings.*c.setting, before) << c.second;
    EXPECT_TRUE(Shows(run, c.second)) << c.second;
    // Only the 25h case may show this message; in the others it would mean that a key reached the
    // wrong command.
    EXPECT_EQ(Shows(run, "Old keyboard"), c.key == 0x25) << c.first;
  }
}

TEST(ViewerKeys, MessageWindowOpensAndClosesByItsStepAndGivesThePulsedColourBack) {
  ViewerRun run(SelfViewingFile(Lines(60)));
  ASSERT_EQ(run.Start(), std::nullopt);
  run.Passes(10);
  Machine& m = run.machine();
  // The low four bits of the message attribute 35h are the text colour, number 5. The palette
  // register turns it into the DAC entry that is pulsed while the window is up, and it is read
  // before the key so that the old colour is known.
  const uint8_t dac = m.vga.attribute().PaletteRegister(0x35 & 0x0F);
  const DacColour before = m.vga.dac().Entry(dac);
  run.Down(kAlt);
  run.Down(kS);
  std::vector<int> heights;
  for (int i = 0; i < 12; ++i) {
    run.Pass();
    // With the status line alone the split is at 400 - 16 - 1 = 383, and each scan line of message
    // window moves it up by one, so the difference is the height of the open part.
    heights.push_back(383 - run.LineCompare());
    if (i == 1) {
      run.Up(kS);
      run.Up(kAlt);
    }
  }
  // The key lands in the first pass; 16 scan lines in steps of 16 div WinSpeedDiv 6.
  EXPECT_EQ(heights, (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14, 16, 16, 16, 16}));
  // The status line has moved up a row; the message is below it.
  EXPECT_TRUE(run.Rows()[23].starts_with("Line:"));
  EXPECT_EQ(run.Rows()[24].substr(0, 10), "Sound OFF ");
  EXPECT_EQ(run.Attributes()[24].substr(0, 4), "3535");
  // The first step of kind 0: green from 63 down by 896/256, blue from 0 up.
  EXPECT_FALSE(m.vga.dac().Entry(dac) == before);

  // MsgDelay 70 frames, then back to 0 in steps of 2, then the colour as it was.
  run.Passes(70 - 10);
  std::vector<int> closing;
  for (int i = 0; i < 12; ++i) {
    run.Pass();
    closing.push_back(383 - run.LineCompare());
  }
  // Only the last height is checked. Closing takes 8 frames and 12 are run, so the frame in which
  // it begins may shift a little.
  EXPECT_EQ(closing.back(), 0);
  EXPECT_EQ(m.vga.dac().Entry(dac), before);
}


TEST(ViewerKeys, ScrollingThroughTheStripsEndsKeepsTheRowsInOrder) {
  ViewerRun run(SelfViewingFile(Lines(600)));
  ASSERT_EQ(run.Start(), std::nullopt);
  run.Passes(10);
  for (int i = 0; i < 12; ++i) Chord(run, {}, kEquals);  // speed 16: a line a frame
  auto expect_consecutive = [&](const char* when) {
    const auto rows = run.Rows();
    // "Line number " is 12 characters long; stoi reads the number after it and stops at the blank
    // fill.
    const int first = std::stoi(rows[0].substr(12));
    for (int r = 1; r < 24; ++r)
      ASSERT_EQ(rows[static_cast<size_t>(r)], [&] {
        std::string line = "Line number " + std::to_string(first + r);
        line.resize(80, ' ');
        return line;
      }()) << when << " row " << r;
  };
  std::vector<int> start_rows;
  run.Down(kDown, kGrey);
  for (int i = 0; i < 400; ++i) {
    run.Pass();
    start_rows.push_back(run.StartAddress() / 80);
    // Rows can be compared as whole text rows only when the top row is not cut by the preset row
    // scan.
    if (run.PresetRowScan() == 0) expect_consecutive("down");
  }
  run.Up(kDown, kGrey);
  run.Passes(20);
  // About 400 rows go by while the start row stays within 20 to 176, so the view must have been
  // moved back in video memory more than once, with the rows still in order each time.
  EXPECT_EQ(*std::max_element(start_rows.begin(), start_rows.end()), 176);
  EXPECT_EQ(*std::min_element(start_rows.begin(), start_rows.end()), 20);
  run.Down(kUp, kGrey);
  for (int i = 0; i < 450; ++i) {
    run.Pass();
    if (run.PresetRowScan() == 0) expect_consecutive("up");
  }
  run.Up(kUp, kGrey);
  EXPECT_EQ(run.Rows()[0].substr(0, 14), "Line number 1 ");
}

TEST(ViewerKeys, CtrlRSetsTheScreenUpAgainKeepingTheView) {
  constexpr uint8_t kR = 0x13;
  ViewerRun run(WithSettings(Lines(300), {{13, 1}}));  // ShowBGr: the background in B0h
  ASSERT_EQ(run.Start(), std::nullopt);
  run.Passes(10);
  EXPECT_EQ(run.Rows()[0], "Line number 1" + std::string(67, '\xB0'));
  run.Down(kDown, kGrey);
  run.Passes(9);
  run.Up(kDown, kGrey);
  run.Passes(20);
  const int moved = Moved(run);
  // The view must rest in the middle of a row, or the test would not show that Ctrl+R keeps the
  // preset row scan too.
  ASSERT_NE(moved % 16, 0);
  const auto rows = run.Rows();
  // The BIOS left blinking on behind the viewer's back: Ctrl+R switches it off again.
  Registers blink;
  // BIOS video function 1003h with BL = 1 turns blinking on, which is bit 3 of the attribute
  // controller's mode register 10h.
  blink.ax = 0x1003;
  blink.bx = 0x0001;
  run.machine().Interrupt(0x10, blink);
  ASSERT_NE(run.machine().vga.attribute().Register(0x10) & 0x08, 0);
  Chord(run, {kCtrl}, kR);
  run.Passes(3);
  EXPECT_EQ(Moved(run), moved);
  EXPECT_EQ(run.Rows(), rows);
  EXPECT_EQ(run.machine().vga.attribute().Register(0x10) & 0x08, 0);
}

TEST(ViewerKeys, ThreeLineMessageReachesItsHeightInWinSpeedDivFramesAndGoesBackToNothing) {
  ViewerRun run(SelfViewingFile(Lines(60)));
  ASSERT_EQ(run.Start(), std::nullopt);
  run.Passes(10);
  Machine& m = run.machine();
  const uint8_t dac = m.vga.attribute().PaletteRegister(0x35 & 0x0F);
  const DacColour before = m.vga.dac().Entry(dac);
  // CR separates the lines of the message, and the last argument 0 is the duration. Three lines
  // are 48 scan lines, so the step is 48 div 6 = 8 and the full height comes in the sixth pass.
  viewmod::ShowMessage(m, run.state(), "first\rsecond\rthird", viewmod::kStatusMessage, 0);
  std::vector<int> heights;
  for (int i = 0; i < 8; ++i) {
    run.Pass();
    heights.push_back(383 - run.LineCompare());
  }
  EXPECT_EQ(heights, (std::vector<int>{8, 16, 24, 32, 40, 48, 48, 48}));
  const auto rows = run.Rows();
  EXPECT_TRUE(rows[21].starts_with("Line:"));
  EXPECT_EQ(rows[22].substr(0, 7), "first  ");
  EXPECT_EQ(rows[23].substr(0, 7), "second ");
  EXPECT_EQ(rows[24].substr(0, 7), "third  ");
  // Without a duration it stays; closing moves it back by the same step.
  run.Passes(100);
  EXPECT_EQ(383 - run.LineCompare(), 48);
  // This only asks for the closing; the passes after it move the window.
  viewmod::CloseMessage(run.state());
  heights.clear();
  for (int i = 0; i < 7; ++i) {
    run.Pass();
    heights.push_back(383 - run.LineCompare());
  }
  EXPECT_EQ(heights, (std::vector<int>{40, 32, 24, 16, 8, 0, 0}));
  EXPECT_EQ(m.vga.dac().Entry(dac), before);
}

TEST(ViewerKeys, HeldScrollLockTogglesOnce) {
  ViewerRun run(SelfViewingFile(Lines(30)));
  ASSERT_EQ(run.Start(), std::nullopt);
  run.Passes(10);
  const uint8_t before = run.state().settings.ScrollLock;
  run.Down(kScrollLock);
  int toggles = 0;
  uint8_t last = before;
  for (int i = 0; i < 140; ++i) {  // two seconds: the keyboard repeats the key
    run.Pass();
    if (run.state().settings.ScrollLock != last) ++toggles;
    last = run.state().settings.ScrollLock;
  }
  run.Up(kScrollLock);
  EXPECT_EQ(toggles, 1);
  // Scroll Lock's lamp is lit while the setting is clear.
  EXPECT_EQ(run.machine().keyboard.lamps() & 1, run.state().settings.ScrollLock ? 0 : 1);
}

TEST(ViewerKeys, WithoutAutoStopHoldingDownWhileMovingRunsAtTopSpeedAndReleasingGoesBack) {
  ViewerRun run(WithSettings(Lines(600), {{kAutoStopByte, 0}}));
  ASSERT_EQ(run.Start(), std::nullopt);
  run.Passes(10);
  Chord(run, {}, kDown, kGrey);
  run.Passes(20);
  auto per_frame = [&] {
    const int before = Moved(run);
    run.Pass();
    return Moved(run) - before;
  };
  EXPECT_EQ(per_frame(), 4);
  run.Down(kDown, kGrey);
  run.Passes(20);
  EXPECT_EQ(per_frame(), 8) << "twice the speed";
  run.Up(kDown, kGrey);
  run.Passes(10);
  EXPECT_EQ(per_frame(), 4) << "back to the speed after the release";
}

TEST(ViewerMouse, VerticalMouseWorksLikeAJoystickWithADeadZoneAbove) {
  ViewerRun run(SelfViewingFile(Lines(300)));
  ASSERT_EQ(run.Start(), std::nullopt);
  run.Passes(10);
  // YMid = (16 + MsDistA 2) x MsSensY 8 = 144; the dead zone reaches up to 16 x 8 = 128.
  // Below the middle m = (y - 144) div 8 lines a frame less one, one line every second frame
  // at m = 1, at most the character height + 1.
  struct Step {
    int y;
    // At y 168 m is 3, so 2 lines a frame and 8 in four; at 152 m is 1 and gives 2. At 304 m would
    // be 20 but is held to 17, which gives 16 a frame and 64 in four.
    int in_four_frames;
  } steps[] = {{144, 0}, {168, 8}, {152, 2}, {136, 0}, {144 + 8 * 20, 64}};
  for (const auto& st : steps) {
    run.MouseTo(320, st.y);
    // Three passes let the new pointer position take effect before the four that are measured.
    run.Passes(3);
    const int before = Moved(run);
    run.Passes(4);
    EXPECT_EQ(Moved(run) - before, st.in_four_frames) << "y " << st.y;
  }
  // Up from the dead zone's top edge moves up; a key held puts the pointer back to the middle.
  run.MouseTo(320, 120 - 8 * 3);
  run.Passes(3);
  const int before = Moved(run);
  run.Passes(4);
  EXPECT_EQ(Moved(run) - before, -4 * 3);
  run.Down(0x2A);
  run.Passes(3);
  run.Up(0x2A);
  EXPECT_EQ(run.state().mouse.y, 144);
  const int held = Moved(run);
  run.Passes(4);
  EXPECT_EQ(Moved(run), held);
}

TEST(ViewerKeys, CommandKeysShowTheirMessages) {
  constexpr uint8_t kF = 0x21, kR = 0x13;
  ViewerRun run(SelfViewingFile(Lines(300, std::string(90, 'z'))));
  ASSERT_EQ(run.Start(), std::nullopt);
  run.Passes(10);
  Chord(run, {}, kF);
  run.Passes(10);
  EXPECT_TRUE(Shows(run, "File: \"" + run.machine().runtime.ParamStr(0) + "\""));

  Chord(run, {}, kR);
  run.Passes(10);
  EXPECT_TRUE(Shows(run, "Reader's mode: ON"));
  // ReaderSpeed -25: one pixel line every 25th frame.
  const int start = Moved(run);
  run.Passes(100);
  EXPECT_EQ(Moved(run) - start, 4);
  Chord(run, {}, kR);
  run.Passes(10);
  EXPECT_TRUE(Shows(run, "Reader's mode: OFF"));
  const int stopped = Moved(run);
  run.Passes(30);
  EXPECT_EQ(Moved(run), stopped);

  // Dynamic wrap: the lines wrap at the visible width, here 40 columns further right.
  Chord(run, {kCtrl}, kW);
  run.Passes(10);
  EXPECT_TRUE(Shows(run, "Dynamic-Wrap ON"));
  EXPECT_EQ(run.state().view.WrapWidth, 80);
  Chord(run, {kCtrl}, kRight, kGrey);
  EXPECT_EQ(run.state().view.hoffset, 40);
  // The visible width now ends at column 40 + 80 = 120, and the wrap width has followed it.
  EXPECT_EQ(run.state().view.WrapWidth, 120);
}

}  // namespace
}  // namespace quirn::test
