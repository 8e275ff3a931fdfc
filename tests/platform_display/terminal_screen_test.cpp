/*
 * Gives text scan-outs to a TerminalScreen, plays the bytes it sends into a VtModel and compares
 * the model's cells with the scan-out, so what is checked is the picture a user would see, not the
 * exact sequences. The display and the model both keep their state between updates: a test of
 * redrawing draws a first picture, drops its glyph count, changes the scan-out and updates again.
 * The new count then shows how much was sent anew, and the comparison shows that the cells not
 * sent were still right.
 */
#include "platform/host/terminal_screen.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/host/cp437.hpp"
#include "vt_model.hpp"

namespace quirn::host {
namespace {

constexpr uint32_t kPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

TextScanout Screen(int columns, int rows) {
  TextScanout t;
  t.columns = columns;
  t.rows = rows;
  t.cells.resize(static_cast<size_t>(columns * rows));
  for (int i = 0; i < 16; ++i) t.colours[i] = kPalette[i];
  for (int r = 0; r < rows; ++r) t.row_top_line.push_back(r * 16);
  return t;
}

// Row r shows the line `line`: characters and attributes that differ from row to row.
void ShowLine(TextScanout& t, int r, int line) {
  for (int c = 0; c < t.columns; ++c) {
    TextCell& cell = t.cells[static_cast<size_t>(r * t.columns + c)];
    // The remainder is 0 to 0xDD, so characters run from 0x21 to 0xFE and a space never occurs.
    // One line further shifts the row by 7, so neighbouring lines differ in every column and a row
    // left in the wrong place is noticed.
    cell.character = static_cast<uint8_t>(0x21 + (line * 7 + c) % 0xDE);  // CP437 glyphs beyond ASCII too
    cell.attribute = static_cast<uint8_t>(line % 2 ? 0x1E : 0x07);
  }
}

// The cells the model terminal shows equal what the scan-out shows, for the part that fits.
void ExpectShown(const test::VtModel& vt, const TextScanout& t, int columns, int rows) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const TextCell& cell = t.cells[static_cast<size_t>(r * t.columns + c)];
      const test::VtCell& got = vt.At(r, c);
      const bool blink = t.blink_enabled && (cell.attribute & 0x80);
      // With blinking on, bit 7 is not part of the colour: 0x9E has background 1, and background 9
      // with blinking off. A blinking cell in its off phase keeps its character but has it drawn
      // in the background colour.
      const uint32_t bg = t.colours[t.blink_enabled ? (cell.attribute >> 4 & 7) : cell.attribute >> 4];
      const uint32_t fg = blink && !t.blink_phase_on ? bg : t.colours[cell.attribute & 15];
      ASSERT_EQ(got.ch, Cp437ToUnicode(cell.character)) << "row " << r << " column " << c;
      ASSERT_EQ(got.fg, fg) << "row " << r << " column " << c;
      ASSERT_EQ(got.bg, bg) << "row " << r << " column " << c;
    }
}

// Keeps one display and one model terminal together over several updates, so a partial redraw
// lands on the picture drawn before it. `last` holds the bytes of the latest update alone.
struct Drawn {
  TerminalScreen screen{TerminalScreen::Colours::kTrue};
  test::VtModel vt{80, 25};
  std::string last;
  void Update(const TextScanout& t) {
    last.clear();
    screen.Update(t, last);
    vt.Apply(last);
  }
};

TEST(TerminalScreen, FirstUpdateClearsAndDrawsEveryCell) {
  TextScanout t = Screen(80, 25);
  for (int r = 0; r < 25; ++r) ShowLine(t, r, r);
  Drawn d;
  d.Update(t);
  // rfind from position 0 can match only at the very start. The attribute reset has to come before
  // the clear, because a clear fills with the current background.
  EXPECT_EQ(d.last.rfind("\x1b[0m\x1b[2J", 0), 0u);
  ExpectShown(d.vt, t, 80, 25);
  EXPECT_EQ(d.vt.TakeGlyphCount(), 80 * 25);
}

TEST(TerminalScreen, OnlyChangedCellsAreSentAgain) {
  TextScanout t = Screen(80, 25);
  for (int r = 0; r < 25; ++r) ShowLine(t, r, r);
  Drawn d;
  d.Update(t);
  d.vt.TakeGlyphCount();

  d.Update(t);
  EXPECT_EQ(d.vt.TakeGlyphCount(), 0);

  t.cells[10 * 80 + 5] = TextCell{0xDB, 0x4F};
  t.cells[10 * 80 + 6] = TextCell{0x01, 0x4F};
  // The bottom right corner: a glyph there must not scroll the picture. The model wraps only when
  // a further glyph follows.
  t.cells[24 * 80 + 79] = TextCell{'Z', 0x70};
  d.Update(t);
  EXPECT_EQ(d.vt.TakeGlyphCount(), 3);
  ExpectShown(d.vt, t, 80, 25);
}

TEST(TerminalScreen, OneRowScrollMovesTheRowsAndDrawsTheNewOne) {
  for (const bool up : {true, false}) {
    SCOPED_TRACE(up ? "up" : "down");
    TextScanout t = Screen(80, 25);
    // Rows 0..23 scroll; row 24 is a status line that stays, as a split screen shows it.
    for (int r = 0; r < 24; ++r) ShowLine(t, r, 100 + r);
    ShowLine(t, 24, 7);
    Drawn d;
    d.Update(t);
    d.vt.TakeGlyphCount();
    for (int r = 0; r < 24; ++r) ShowLine(t, r, 100 + r + (up ? 1 : -1));
    d.Update(t);
    ExpectShown(d.vt, t, 80, 25);
    EXPECT_EQ(d.vt.TakeGlyphCount(), 80) << "one new row";
    // Bounds the bytes as well as the glyphs: drawing all 2000 cells would take at least one byte
    // each.
    EXPECT_LT(d.last.size(), 2000u);
  }
}

TEST(TerminalScreen, EqualRowsInsideAScrolledRegionDoNotSplitIt) {
  TextScanout t = Screen(80, 25);
  for (int r = 0; r < 25; ++r) ShowLine(t, r, r);
  for (int r : {10, 11, 12}) ShowLine(t, r, 1000);  // blank-like rows that equal each other
  Drawn d;
  d.Update(t);
  d.vt.TakeGlyphCount();
  for (int r = 0; r < 24; ++r) ShowLine(t, r, r + 1);
  // Rows 10 and 11 look the same before and after, though the rows around them moved. Taking them
  // as unchanged would cut the scroll in two and cost more than the 80 glyphs of row 24.
  for (int r : {9, 10, 11}) ShowLine(t, r, 1000);
  ShowLine(t, 24, 500);
  d.Update(t);
  ExpectShown(d.vt, t, 80, 25);
  EXPECT_EQ(d.vt.TakeGlyphCount(), 80);
}

TEST(TerminalScreen, TerminalSizeDecidesWhatIsDrawnAndAResizeDrawsItAgain) {
  const struct {
    int rows, term_columns, term_rows;  // the screen is 80 columns wide
    int drawn_columns, drawn_rows;
  } cases[] = {
      {50, 60, 20, 60, 20},   // smaller: the top left that fits
      {25, 100, 40, 80, 25},  // larger: the screen at the top left
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.term_columns << "x" << c.term_rows);
    TextScanout t = Screen(80, c.rows);
    for (int r = 0; r < c.rows; ++r) ShowLine(t, r, r);
    Drawn d;
    d.Update(t);  // at 80 x 25 first
    d.screen.SetTerminalSize(c.term_columns, c.term_rows);
    // A fresh, blank model with a count of 0: cells that the display wrongly took as still shown
    // would be missing here.
    d.vt = test::VtModel(c.term_columns, c.term_rows);
    d.Update(t);
    ExpectShown(d.vt, t, c.drawn_columns, c.drawn_rows);
    EXPECT_EQ(d.vt.TakeGlyphCount(), c.drawn_columns * c.drawn_rows) << "drawn again whole";
  }
}

TEST(TerminalScreen, BlinkingCellsFollowThePhaseAndBlinkOffGivesBrightBackgrounds) {
  TextScanout t = Screen(80, 25);
  t.cells[0] = TextCell{'B', 0x9E};  // blinking yellow on blue, or yellow on light blue
  t.cells[1] = TextCell{'n', 0x1E};
  Drawn d;
  d.Update(t);
  ExpectShown(d.vt, t, 80, 25);
  d.vt.TakeGlyphCount();
  t.blink_phase_on = false;
  d.Update(t);
  ExpectShown(d.vt, t, 80, 25);
  EXPECT_EQ(d.vt.TakeGlyphCount(), 1) << "only the blinking cell";
  // The phase is still off, but without blinking it no longer matters: the character must be
  // visible again.
  t.blink_enabled = false;
  d.Update(t);
  ExpectShown(d.vt, t, 80, 25);
  EXPECT_EQ(d.vt.At(0, 0).bg, kPalette[9]);
}

TEST(TerminalScreen, CursorShownWhereTheScanOutHasItAndHiddenWhenOff) {
  TextScanout t = Screen(80, 25);
  t.cursor_row = 3;
  t.cursor_column = 7;
  Drawn d;
  d.Update(t);
  EXPECT_TRUE(d.vt.ModeSet("25"));
  EXPECT_EQ(d.vt.cursor_row(), 3);
  EXPECT_EQ(d.vt.cursor_column(), 7);
  t.cursor_row = -1;
  d.Update(t);
  // The model starts with mode 25 set, so only a sequence sent by the second update can have
  // cleared it.
  EXPECT_FALSE(d.vt.ModeSet("25"));
}

TEST(TerminalScreen, PaletteColoursAsThe256ColourCubeWithout24BitColour) {
  TextScanout t = Screen(2, 1);
  t.colours[1] = 0x0000AA;
  t.colours[7] = 0xAAAAAA;
  t.colours[4] = 0xFF0000;
  t.cells[0] = TextCell{'x', 0x17};
  t.cells[1] = TextCell{'y', 0x74};
  TerminalScreen screen(TerminalScreen::Colours::k256);
  test::VtModel vt(80, 25);
  std::string out;
  screen.Update(t, out);
  vt.Apply(out);
  EXPECT_EQ(vt.At(0, 0).colour256_bg, 16 + 3);    // 0000AA: blue level 175
  // The grey ramp has 8 + 10 * 16 = 168, nearer to 170 than the cube's level 175.
  EXPECT_EQ(vt.At(0, 0).colour256_fg, 232 + 16);  // AAAAAA: grey 168
  EXPECT_EQ(vt.At(0, 1).colour256_fg, 16 + 36 * 5);
}

}  // namespace
}  // namespace quirn::host
