// Which buffer cells and which glyph row each output line shows, for register states a
// program sets; the expected maps follow from the CRTC's counters by hand.
#include <functional>

#include "tests/platform_vga/vga_fixture.hpp"

namespace quirn::test {
namespace {

struct LineSource {
  int address;  // of the line's first cell
  int scan;     // glyph row
};

struct MapCase {
  const char* name;
  std::function<void(VgaMachine&)> setup;
  int font_height;  // of the glyphs in the character generator, not of the cells
  std::function<LineSource(int y)> expected;
};

class ScanLineMap : public ::testing::TestWithParam<MapCase> {};

TEST_P(ScanLineMap, EveryLineShowsTheCellsAndGlyphRowOfTheMap) {
  const MapCase& c = GetParam();
  VgaMachine v;
  v.FillPattern();
  v.Crtc(0x0A, 0x20);  // cursor off: these maps are about the cells alone
  c.setup(v);
  const host::Frame f = v.Render();
  ASSERT_EQ(f.width, 720);
  ASSERT_EQ(f.height, 400);
  for (int y = 0; y < 400; ++y) {
    const LineSource s = c.expected(y);
    for (int col = 0; col < 80; ++col) {
      ASSERT_EQ(FramePixels(f, y, col * 9, 9), CellLine(v, s.address + col, s.scan, c.font_height, 9))
          << c.name << ": line " << y << " column " << col << " (cell " << s.address + col << ", row " << s.scan << ")";
    }
  }
}

constexpr int kSplitCompare = 200;

const MapCase kCases[] = {
    {"mode 3", [](VgaMachine&) {}, 16, [](int y) { return LineSource{y / 16 * 80, y % 16}; }},
    {"preset row scan 5", [](VgaMachine& v) { v.Crtc(0x08, 5); }, 16,
     [](int y) { return LineSource{(y + 5) / 16 * 80, (y + 5) % 16}; }},
    {"start address in the second page, mid-row", [](VgaMachine& v) {
       v.Crtc(0x0C, 0x09);  // 0973h = 2419 = row 30, column 19
       v.Crtc(0x0D, 0x73);
     }, 16, [](int y) { return LineSource{2419 + y / 16 * 80, y % 16}; }},
    {"split screen below line 200 with preset row scan 3 above it", [](VgaMachine& v) {
       v.Crtc(0x0C, 0x05);  // start 0500h
       v.Crtc(0x0D, 0x00);
       v.Crtc(0x08, 3);
       v.Crtc(0x18, kSplitCompare);
       v.Crtc(0x07, 0x0F);  // line compare bit 8 clear (the only bit the protection lets through)
       v.Crtc(0x09, 0x0F);  // bit 9 clear, 16-line characters
     }, 16, [](int y) {
       if (y <= kSplitCompare) return LineSource{0x500 + (y + 3) / 16 * 80, (y + 3) % 16};
       const int below = y - kSplitCompare - 1;
       return LineSource{below / 16 * 80, below % 16};
     }},
    {"split screen through line compare bit 8 (line 300)", [](VgaMachine& v) {
       v.Crtc(0x18, 0x2C);   // 12Ch with bit 8 from the overflow register (set by mode 3)
       v.Crtc(0x09, 0x0F);   // bit 9 clear
       v.Crtc(0x0D, 0x28);   // start at column 40
     }, 16, [](int y) {
       if (y <= 300) return LineSource{40 + y / 16 * 80, y % 16};
       return LineSource{(y - 301) / 16 * 80, (y - 301) % 16};
     }},
    {"offset 30h: rows of 96 cells", [](VgaMachine& v) { v.Crtc(0x13, 0x30); }, 16,
     [](int y) { return LineSource{y / 16 * 96, y % 16}; }},
    {"8-line font loaded", [](VgaMachine& v) {
       v.Int10(0x1112);
       v.Crtc(0x0A, 0x20);  // the load set a cursor shape
     }, 8, [](int y) { return LineSource{y / 8 * 80, y % 8}; }},
    // The maximum scan line alone changes the cell height, not the glyphs the BIOS loaded.
    {"14-line cells of the 16-line font", [](VgaMachine& v) { v.Crtc(0x09, 0x4D); }, 16,
     [](int y) { return LineSource{y / 14 * 80, y % 14}; }},
    {"8-line cells of the 16-line font", [](VgaMachine& v) { v.Crtc(0x09, 0x47); }, 16,
     [](int y) { return LineSource{y / 8 * 80, y % 8}; }},
    {"32-line cells: the slot rows below the 16-line font are blank", [](VgaMachine& v) { v.Crtc(0x09, 0x5F); }, 16,
     [](int y) { return LineSource{y / 32 * 80, y % 32}; }},
    {"start near the end of the buffer wraps to its beginning", [](VgaMachine& v) {
       v.Crtc(0x0C, 0x3F);  // 3FC0h = 16320: the first row ends 16 cells past the last one
       v.Crtc(0x0D, 0xC0);
     }, 16, [](int y) { return LineSource{(16320 + y / 16 * 80) & 0x3FFF, y % 16}; }},
    {"preset row scan past the character height counts on to 31 first", [](VgaMachine& v) {
       v.Crtc(0x09, 0x47);  // 8-line cells
       v.Crtc(0x08, 28);
     }, 16, [](int y) {
       // rows 28-31 of the first cell row (blank), then 0-7 of it, then normal rows
       if (y < 4) return LineSource{0, 28 + y};
       if (y < 12) return LineSource{0, y - 4};
       return LineSource{(y - 12) / 8 * 80 + 80, (y - 12) % 8};
     }},
    {"double scan of 8-line cells", [](VgaMachine& v) { v.Crtc(0x09, 0xC7); }, 16,
     [](int y) { return LineSource{y / 16 * 80, y / 2 % 8}; }},
    {"double scan below a split on an odd line", [](VgaMachine& v) {
       v.Crtc(0x09, 0x87);  // line compare bit 9 clear
       v.Crtc(0x18, 0x64);  // 164h = 356: bit 8 from mode 3
     }, 16, [](int y) {
       if (y <= 356) return LineSource{y / 16 * 80, y / 2 % 8};
       return LineSource{(y - 357) / 16 * 80, (y - 357) / 2 % 8};
     }},
};

INSTANTIATE_TEST_SUITE_P(Renderer, ScanLineMap, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MapCase>& i) { return "case" + std::to_string(i.index); });

}  // namespace
}  // namespace quirn::test
