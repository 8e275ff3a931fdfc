// How one cell turns into dots: the 9th column, blink, the cursor, colours through the palette
// registers and the DAC, and the frame's size.
#include "tests/platform_vga/vga_fixture.hpp"

namespace quirn::test {
namespace {

constexpr uint32_t kBlack = 0x000000, kBlue = 0x0000AA, kLightBlue = 0x5555FF, kYellow = 0xFFFF55;
constexpr uint32_t kGrey = 0xAAAAAA;

// The dot at column `dot` of line `y` in cell column `col`.
uint32_t Dot(const host::Frame& f, int y, int col, int dot, int dots = 9) {
  return f.pixels[static_cast<size_t>(y) * static_cast<size_t>(f.width) + static_cast<size_t>(col * dots + dot)];
}

// A glyph row of the 16-line font for `ch` whose last dot is set.
int RowWithLastDot(uint8_t ch) {
  const auto& g = bios::RomFonts().For(16)->rows[ch];
  for (int r = 0; r < 16; ++r)
    if (g[static_cast<size_t>(r)] & 1) return r;
  return -1;
}

struct NinthDotCase {
  uint8_t ch;
  bool line_graphics;
  bool extends;
};

class NinthDot : public ::testing::TestWithParam<NinthDotCase> {};

TEST_P(NinthDot, RepeatsTheEighthOnlyForC0ToDFWithLineGraphics) {
  const NinthDotCase c = GetParam();
  VgaMachine v;
  v.SetCell(0, c.ch, 0x1E);  // yellow on blue
  v.Crtc(0x0A, 0x20);
  if (!c.line_graphics) v.Attribute(0x10, 0x08);
  const int row = RowWithLastDot(c.ch);
  ASSERT_GE(row, 0);
  const host::Frame f = v.Render();
  EXPECT_EQ(Dot(f, row, 0, 7), kYellow);
  EXPECT_EQ(Dot(f, row, 0, 8), c.extends ? kYellow : kBlue);
}

INSTANTIATE_TEST_SUITE_P(Renderer, NinthDot,
                         ::testing::Values(NinthDotCase{0xC4, true, true}, NinthDotCase{0xC0, true, true},
                                           NinthDotCase{0xDF, true, true}, NinthDotCase{0xDB, false, false},
                                           NinthDotCase{0xB2, true, false}, NinthDotCase{0xEC, true, false}, NinthDotCase{0x5F, true, false},
                                           NinthDotCase{0xB0, true, false}));

TEST(Renderer, EightDotCellsMakeA640DotFrame) {
  VgaMachine v;
  v.SetCell(1, 0xC4, 0x1E);
  v.SetCell(2, 0xC4, 0x1E);
  v.Sequencer(0x01, 0x01);
  const host::Frame f = v.Render();
  ASSERT_EQ(f.width, 640);
  ASSERT_EQ(f.height, 400);
  const int row = RowWithLastDot(0xC4);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Dot(f, row, 0, x, 8), kBlack) << x;  // the blank cell 0
  for (int x = 8; x < 24; ++x) EXPECT_EQ(Dot(f, row, 0, x, 8), kYellow) << x;  // two lines, no gap
  EXPECT_EQ(Dot(f, row, 3, 0, 8), kBlack);
}

struct BlinkCase {
  bool blink_enabled;
  uint64_t frame;
  bool glyph_shown;
  uint32_t background;
};

class Blink : public ::testing::TestWithParam<BlinkCase> {};

TEST_P(Blink, AttributeBit7BlinksOrBrightensTheBackground) {
  const BlinkCase c = GetParam();
  VgaMachine v;
  v.SetCell(0, 0xDB, 0x9E);  // full block, yellow on blue with bit 7
  v.Crtc(0x0A, 0x20);
  if (!c.blink_enabled) v.Int10(0x1003, 0x0000);
  const host::Frame f = v.Render(c.frame);
  EXPECT_EQ(Dot(f, 5, 0, 3), c.glyph_shown ? kYellow : c.background);
  v.SetCell(1, 0x20, 0x9E);
  const host::Frame g = v.Render(c.frame);
  EXPECT_EQ(Dot(g, 5, 1, 3), c.background);
}

INSTANTIATE_TEST_SUITE_P(Renderer, Blink,
                         ::testing::Values(BlinkCase{true, 0, true, kBlue}, BlinkCase{true, 15, true, kBlue},
                                           BlinkCase{true, 16, false, kBlue}, BlinkCase{true, 31, false, kBlue},
                                           BlinkCase{true, 32, true, kBlue}, BlinkCase{false, 0, true, kLightBlue},
                                           BlinkCase{false, 16, true, kLightBlue}));

struct CursorCase {
  const char* name;
  uint8_t start, end;
  uint64_t frame;
  int first_line, last_line;  // -1: no cursor
};

class Cursor : public ::testing::TestWithParam<CursorCase> {};

TEST_P(Cursor, CoversItsRowsOfTheCellInTheForeground) {
  const CursorCase c = GetParam();
  VgaMachine v;
  v.SetCell(83, 0x20, 0x1E);  // row 1, column 3
  v.Crtc(0x0E, 0x00);
  v.Crtc(0x0F, 83);
  v.Crtc(0x0A, c.start);
  v.Crtc(0x0B, c.end);
  const host::Frame f = v.Render(c.frame);
  for (int line = 0; line < 16; ++line) {
    const bool on = c.first_line >= 0 && line >= c.first_line && line <= c.last_line;
    for (int dot = 0; dot < 9; ++dot) ASSERT_EQ(Dot(f, 16 + line, 3, dot), on ? kYellow : kBlue) << c.name << " line " << line;
  }
  EXPECT_EQ(Dot(f, 16 + 13, 2, 0), kBlack) << c.name;  // the cell beside it
}

INSTANTIATE_TEST_SUITE_P(Renderer, Cursor,
                         ::testing::Values(CursorCase{"mode 3 underline", 0x0D, 0x0E, 0, 13, 14},
                                           CursorCase{"block", 0x00, 0x0F, 7, 0, 15},
                                           CursorCase{"end past the cell", 0x0C, 0x1F, 0, 12, 15},
                                           CursorCase{"blink off phase", 0x0D, 0x0E, 8, -1, -1},
                                           CursorCase{"blink on again", 0x0D, 0x0E, 16, 13, 14},
                                           CursorCase{"switched off", 0x2D, 0x0E, 0, -1, -1},
                                           CursorCase{"start after end", 0x0E, 0x0D, 0, -1, -1}),
                         [](const ::testing::TestParamInfo<CursorCase>& i) { return "case" + std::to_string(i.index); });

TEST(Renderer, CursorSkewMovesItRight) {
  VgaMachine v;
  v.Crtc(0x0F, 10);
  v.Crtc(0x0B, 0x2E);  // skew 1
  v.SetCell(10, 0x20, 0x07);
  v.SetCell(11, 0x20, 0x0E);
  const host::Frame f = v.Render();
  EXPECT_EQ(Dot(f, 13, 10, 0), kBlack);
  EXPECT_EQ(Dot(f, 13, 11, 0), kYellow);
}

TEST(Renderer, ColoursGoThroughPaletteRegistersPixelMaskAndDac) {
  VgaMachine v;
  v.SetCell(0, 0x20, 0x10);  // background colour 1
  v.SetCell(1, 0x20, 0x20);  // background colour 2
  v.SetCell(2, 0x20, 0x30);
  v.Attribute(0x01, 0x2A);     // colour 1 shows DAC 2Ah
  v.Dac(0x2A, 63, 0, 21);      // ... which is set to FF0055
  v.Dac(0x02, 1, 32, 62);      // colour 2 keeps DAC 2: (1,32,62) -> 04 82 FB
  const host::Frame f = v.Render();
  EXPECT_EQ(Dot(f, 0, 0, 0), 0xFF0055u);
  EXPECT_EQ(Dot(f, 0, 1, 0), 0x0482FBu);
  EXPECT_EQ(Dot(f, 0, 2, 0), 0x00AAAAu);  // colour 3 untouched
  v.Attribute(0x03, 0x07);
  v.Attribute(0x14, 0x04);     // colour select bits 2-3: DAC index bits 7-6 = 01
  v.Dac(0x47, 0, 63, 0);       // colour 3 -> 47h
  EXPECT_EQ(Dot(v.Render(), 0, 2, 0), 0x00FF00u);
  v.m->Out(0x3C6, 0x3F);  // the pixel mask takes bits 7-6 away again: DAC 07h
  EXPECT_EQ(Dot(v.Render(), 0, 2, 0), kGrey);
}

TEST(Renderer, PaletteBits54FromColourSelect) {
  VgaMachine v;
  v.SetCell(0, 0x20, 0x10);
  v.Attribute(0x01, 0x3F);  // only the low 4 bits count now
  v.Attribute(0x14, 0x02);  // bits 5-4 = 10
  v.Attribute(0x10, 0x8C);
  v.Dac(0x2F, 63, 63, 0);
  EXPECT_EQ(Dot(v.Render(), 0, 0, 0), 0xFFFF00u);
}

TEST(Renderer, ScreenOffAndPaletteSourceBlankThePicture) {
  VgaMachine v;
  v.FillPattern();
  v.Attribute(0x11, 0x01);  // border blue
  v.m->In(0x3DA);
  v.m->Out(0x3C0, 0x00);  // palette source clear: the border colour everywhere
  const host::Frame f = v.Render();
  EXPECT_TRUE(std::all_of(f.pixels.begin(), f.pixels.end(), [](uint32_t p) { return p == kBlue; }));
  v.m->Out(0x3C0, 0x20);
  v.Sequencer(0x01, 0x20);  // screen off (and 9-dot)
  const host::Frame g = v.Render();
  EXPECT_EQ(g.width, 720);
  EXPECT_TRUE(std::all_of(g.pixels.begin(), g.pixels.end(), [](uint32_t p) { return p == kBlack; }));
}

TEST(Renderer, HorizontalPanningShiftsTheLineByDots) {
  VgaMachine v;
  v.FillPattern();
  v.Crtc(0x0A, 0x20);
  const host::Frame plain = v.Render();
  v.Attribute(0x13, 0x02);  // 9-dot cells: 3 dots
  const host::Frame panned = v.Render();
  for (int y : {0, 5, 200, 399})
    EXPECT_EQ(FramePixels(panned, y, 0, 717), FramePixels(plain, y, 3, 717)) << y;
  // The last 3 dots come from the cell after the row's 80th.
  const std::vector<uint32_t> next = CellLine(v, 80, 5, 16, 9);
  EXPECT_EQ(FramePixels(panned, 5, 717, 3), std::vector<uint32_t>(next.begin(), next.begin() + 3));
  // With the pixel panning compatibility bit the split screen stays put.
  v.Crtc(0x18, 0x2C);  // split below line 300 (bit 8 from mode 3, bit 9 cleared)
  v.Crtc(0x09, 0x0F);
  v.Attribute(0x10, 0x2C);
  const host::Frame split = v.Render();
  EXPECT_EQ(FramePixels(split, 300, 0, 717), FramePixels(plain, 300, 3, 717));
  EXPECT_EQ(FramePixels(split, 301, 0, 720), FramePixels(plain, 0, 0, 720));
}

struct GeometryCase {
  int rows;
  int width, height, picture_lines;
};

class FrameGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(FrameGeometry, FrameHasTheScanLinesAndTheBorderBelowThePicture) {
  const GeometryCase c = GetParam();
  Settings s;
  s.Set("TEXT_ROWS", std::to_string(c.rows));
  VgaMachine v(s);
  v.Attribute(0x11, 0x04);  // border red
  for (int a = 0; a < 0x4000; ++a) v.SetCell(a, 0xDB, 0x1F);
  v.Crtc(0x0A, 0x20);
  const host::Frame f = v.Render();
  EXPECT_EQ(f.width, c.width);
  ASSERT_EQ(f.height, c.height);
  for (int y = 0; y < c.height; ++y)
    ASSERT_EQ(Dot(f, y, 0, 0), y < c.picture_lines ? 0xFFFFFFu : 0xAA0000u) << y;
}

INSTANTIATE_TEST_SUITE_P(Renderer, FrameGeometry,
                         ::testing::Values(GeometryCase{25, 720, 400, 400}, GeometryCase{28, 720, 400, 392},
                                           GeometryCase{43, 720, 350, 344}, GeometryCase{50, 720, 400, 400}));

}  // namespace
}  // namespace quirn::test
