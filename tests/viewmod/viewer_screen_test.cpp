// The viewer's screens on the headless display with the virtual clock, read back as the
// scan-out shows them and from the CRTC registers.
#include <gtest/gtest.h>

#include "tests/viewmod/viewer_fixture.hpp"

namespace quirn::test {
namespace {

constexpr uint8_t kEsc = 0x01, kCtrl = 0x1D, kAlt = 0x38, kS = 0x1F, kL = 0x26, kMinus = 0x0C, kZero = 0x0B,
                  kDown = 0x50, kPgDn = 0x51, kPgUp = 0x49, kEnd = 0x4F, kRight = 0x4D;
constexpr bool kGrey = true;

std::string Lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Line number " + std::to_string(i) + "\r\n";
  return text;
}

std::string Padded(std::string s, size_t width = 80) {
  s.resize(width, ' ');
  return s;
}

// The status line of the 100-line text for the parts that change; the rest as at start.
std::string StatusRow(const std::string& lines, const std::string& position, const std::string& speed = " 4",
                      const std::string& pos = "ZERO") {
  std::string row = lines + "\xB3T" + position + "\xB3Pos:" + pos + "\xBASpd:" + speed + "\xBAWordWr";
  row.resize(76, ' ');
  return row;
}

TEST(ViewerScreen, FirstScreenShowsTheTextTheStatusLineAndTheSplitScreen) {
  ViewerRun run(SelfViewingFile(Lines(100)));
  ASSERT_EQ(run.Start(), std::nullopt) << run.Output();
  run.Passes(10);
  const auto rows = run.Rows();
  const auto attrs = run.Attributes();
  ASSERT_EQ(rows.size(), 25u);
  for (int i = 0; i < 24; ++i) {
    const std::string line = "Line number " + std::to_string(i + 1);
    EXPECT_EQ(rows[i], Padded(line)) << i;
    std::string expected_attrs;
    for (size_t c = 0; c < 80; ++c) expected_attrs += c < line.size() ? "1B" : "18";
    EXPECT_EQ(attrs[i], expected_attrs) << i;
  }
  // 375 of the 1592 bytes are on the screen: 23 %; the speed arrows idle at the right end.
  EXPECT_EQ(rows[24], StatusRow("Line:     1 -    24", " 23%") + "\x12\x12\x12\x12");
  // "|b" numbers, "|8" bars, "|c" mode, "|o" labels; the blank fill takes the last colour; the
  // position bar covers the 19 columns of the 80 that the screen's 375 bytes come to.
  std::string status_attrs;
  const char* parts[] = {"2F2F2F2F2F", "2B2B2B2B2B2B", "2F2F", "2B2B2B2B2B2B", "28", "2C", "2B2B2B", "2F", "28",
                         "2F2F2F2F",   "2B2B2B2B",     "28",   "2F2F2F2F",     "2B2B", "28", "2B2B2B2B2B2B"};
  for (const char* p : parts) status_attrs += p;
  while (status_attrs.size() < 160) status_attrs += "2B";
  for (size_t c = 0; c < 19; ++c) status_attrs.replace(2 * c, 2, "60");
  EXPECT_EQ(attrs[24], status_attrs);
  EXPECT_EQ(run.StartAddress(), 20 * 80);
  EXPECT_EQ(run.PresetRowScan(), 0);
  EXPECT_EQ(run.LineCompare(), 400 - 16 - 1);
}

TEST(ViewerScreen, EveryTextModeGivesTheTextAllRowsButTheStatusLine) {
  struct Case {
    const char* rows_setting;
    int rows, char_height, scan_lines;
  } cases[] = {{"25", 25, 16, 400}, {"28", 28, 14, 400}, {"43", 43, 8, 350}, {"50", 50, 8, 400}};
  for (const auto& c : cases) {
    ViewerRun run(SelfViewingFile(Lines(200)), {{"TEXT_ROWS", c.rows_setting}});
    ASSERT_EQ(run.Start(), std::nullopt) << c.rows_setting;
    run.Passes(10);
    const auto rows = run.Rows();
    // 28 rows of 14 lines leave 8 of the 400 scan lines: part of a row more shows above the
    // status line.
    ASSERT_EQ(rows.size(), static_cast<size_t>(c.rows + (c.rows * c.char_height < c.scan_lines ? 1 : 0)))
        << c.rows_setting;
    EXPECT_EQ(rows[static_cast<size_t>(c.rows - 2)], Padded("Line number " + std::to_string(c.rows - 1)))
        << c.rows_setting;
    EXPECT_TRUE(rows.back().starts_with("Line:     1 -    " + std::to_string(c.rows - 1))) << rows.back();
    EXPECT_EQ(run.LineCompare(), c.scan_lines - c.char_height - 1) << c.rows_setting;
    EXPECT_EQ(run.StartAddress(), 20 * 80);
  }
}

TEST(ViewerScreen, RowsBelowTheEndOfTheTextShowTheMarkCharacter) {
  ViewerRun run(SelfViewingFile("one\r\ntwo\r\nthree"));
  ASSERT_EQ(run.Start(), std::nullopt) << run.Output();
  run.Passes(10);
  const auto rows = run.Rows();
  const auto attrs = run.Attributes();
  EXPECT_EQ(rows[2], Padded("three"));
  for (int i = 3; i < 24; ++i) {
    EXPECT_EQ(rows[i], std::string(80, '\xB1')) << i;
    EXPECT_EQ(attrs[i], [] {
      std::string a;
      for (int c = 0; c < 80; ++c) a += "18";
      return a;
    }()) << i;
  }
  std::string status = "Line:     1 -     3\xB3T-EOF\xB3Pos:ZERO\xBASpd: 4\xBAWordWr";
  status.resize(76, ' ');
  EXPECT_EQ(rows[24], status + "\x12\x12\x12\x12");
}

TEST(ViewerScreen, LinesAreFormedWithTabsWordWrapAndHardCuts) {
  std::string words;
  for (int i = 0; i < 20; ++i) words += "word ";
  ViewerRun run(SelfViewingFile("a\tb\r\n" + words + "\r\n" + std::string(85, 'x')));
  ASSERT_EQ(run.Start(), std::nullopt) << run.Output();
  run.Passes(10);
  const auto rows = run.Rows();
  EXPECT_EQ(rows[0], Padded("a       b"));
  // 16 words fill the 80 columns exactly; the blank at the end is the break, so no cut.
  EXPECT_EQ(rows[1], words.substr(0, 80));
  EXPECT_EQ(rows[2], Padded("word word word word "));
  // Without a break character the line is cut hard at the width.
  EXPECT_EQ(rows[3], std::string(80, 'x'));
  EXPECT_EQ(rows[4], Padded("xxxxx"));
  EXPECT_EQ(rows[5], std::string(80, '\xB1'));
  // A wrapped line keeps its number: the screen holds lines 1 to 3.
  EXPECT_TRUE(rows[24].starts_with("Line:     1 -     3\xB3T-EOF")) << rows[24];
}

// The pixel lines the text has moved from the top of the text, from the start address and
// the preset row scan.
int Moved(ViewerRun& run, int start_row) {
  return (run.StartAddress() / 80 - start_row) * 16 + run.PresetRowScan();
}

TEST(ViewerScreen, PageGlideAcceleratesRunsAndBrakesOverExactly384PixelLines) {
  ViewerRun run(SelfViewingFile(Lines(200)));
  ASSERT_EQ(run.Start(), std::nullopt) << run.Output();
  run.Passes(10);
  run.Press(kPgDn, kGrey);
  std::vector<int> steps;
  int before = Moved(run, 20);
  for (int i = 0; i < 60; ++i) {
    run.Pass();
    const int now = Moved(run, 20);
    if (now != before) steps.push_back(now - before);
    before = now;
  }
  // Up by one line per frame to a whole character height, at that speed until the rest of the
  // way equals the way it took to get there, then down again.
  std::vector<int> expected;
  for (int s = 1; s <= 15; ++s) expected.push_back(s);
  for (int i = 0; i < 9; ++i) expected.push_back(16);
  for (int s = 15; s >= 1; --s) expected.push_back(s);
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(before, 384);
  EXPECT_EQ(run.Rows()[0], Padded("Line number 25"));

  run.Press(kPgUp, kGrey);
  run.Passes(60);
  EXPECT_EQ(Moved(run, 20), 0);
  EXPECT_EQ(run.Rows()[0], Padded("Line number 1"));
}

TEST(ViewerScreen, PageGlidesOfEveryAccelerationGoTheSameWayDownAndUp) {
  for (const uint8_t accel : {uint8_t{4}, uint8_t{16}, uint8_t{40}}) {
    std::string file = SelfViewingFile(Lines(300));
    file[ConfigBlockOffset() + 52 + 30] = static_cast<char>(accel);
    ViewerRun run(file);
    ASSERT_EQ(run.Start(), std::nullopt) << run.Output();
    run.Passes(10);
    run.Press(kPgDn, kGrey);
    run.Passes(150);
    const int down = Moved(run, 20);
    EXPECT_GT(down, 0) << int{accel};
    EXPECT_EQ(run.PresetRowScan(), down % 16);
    run.Press(kPgUp, kGrey);
    run.Passes(150);
    EXPECT_EQ(Moved(run, 20), 0) << int{accel} << " went down " << down;
  }
}

TEST(ViewerScreen, HeldDownScrollsPixelLineByPixelLineAndBrakesWhenLetGo) {
  ViewerRun run(SelfViewingFile(Lines(200)));
  ASSERT_EQ(run.Start(), std::nullopt) << run.Output();
  run.Passes(10);
  run.Down(kDown, kGrey);
  std::vector<int> offsets;
  for (int i = 0; i < 12; ++i) {
    run.Pass();
    offsets.push_back(Moved(run, 20));
  }
  // While it moves the arrows point down in light red (the status line is the last row; a
  // text row cut by the preset row scan comes before it).
  EXPECT_EQ(run.Rows().back().substr(76), "\x19\x19\x19\x19");
  EXPECT_EQ(run.Attributes().back().substr(152), "2C2C2C2C");
  run.Up(kDown, kGrey);
  // The key reaches the table at the first pass's frame. Speed 4, AccelDiv 10: the velocity
  // grows by 6/16 of a line per frame (steps 0 0 1 1 1 2 2 3 3 3) up to 4 lines.
  EXPECT_EQ(offsets, (std::vector<int>{0, 0, 0, 1, 2, 3, 5, 7, 10, 13, 16, 20}));
  run.Passes(30);
  const int stopped = Moved(run, 20);
  run.Passes(5);
  EXPECT_EQ(Moved(run, 20), stopped);
  EXPECT_GT(stopped, 23);
  EXPECT_EQ(run.Rows().back().substr(76), "\x12\x12\x12\x12");
  EXPECT_EQ(run.Attributes().back().substr(152), "2B2B2B2B");
}

TEST(ViewerScreen, StatusLineFollowsOffsetsSpeedsPositionAndTheEnd) {
  ViewerRun run(SelfViewingFile(Lines(100)));
  ASSERT_EQ(run.Start(), std::nullopt) << run.Output();
  run.Passes(10);
  auto status = [&] { return run.Rows()[24].substr(0, 76); };

  run.Down(kAlt);
  run.Press(kL);
  run.Up(kAlt);
  run.Pass();
  std::string ofs = "Ofs:      00h-    0176h\xB3T 23%\xB3Pos:ZERO\xBASpd: 4\xBAWordWr";
  ofs.resize(76, ' ');
  EXPECT_EQ(status(), ofs);
  run.Down(kAlt);
  run.Press(kL);
  run.Up(kAlt);

  run.Press(kMinus);
  run.Pass();
  EXPECT_EQ(status(), StatusRow("Line:     1 -    24", " 23%", " 3"));
  run.Down(kCtrl);
  run.Press(kZero);
  run.Up(kCtrl);
  run.Pass();
  EXPECT_EQ(status(), StatusRow("Line:     1 -    24", " 23%", "1/20"));

  run.Press(kRight, kGrey);
  run.Pass();
  EXPECT_EQ(status(), StatusRow("Line:     1 -    24", " 23%", "1/20", "   1"));

  run.Press(kEnd, kGrey);
  run.Pass();
  EXPECT_EQ(run.Rows()[23], Padded("ine number 100"));
  EXPECT_EQ(status(), StatusRow("Line:    77 -   100", "-EOF", "1/20", "   1"));
}

}  // namespace
}  // namespace quirn::test
