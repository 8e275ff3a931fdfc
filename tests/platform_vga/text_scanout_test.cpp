// The rows a row-granular display and the `cells` snapshot see.
#include <sstream>

#include "platform/host/cells_dump.hpp"
#include "tests/platform_vga/vga_fixture.hpp"

namespace quirn::test {
namespace {

TEST(TextScanout, Mode3Shows25RowsOf80CellsWithTheCursor) {
  VgaMachine v;
  v.SetCell(0, 'A', 0x1E);
  v.SetCell(80 * 24 + 79, 'Z', 0x4F);
  v.Int10(0x0200, 0x0000, 0, 0x0A05);  // row 10, column 5
  const host::TextScanout t = ScanOutText(v.m->vga, v.m->memory, 0);
  ASSERT_EQ(t.columns, 80);
  ASSERT_EQ(t.rows, 25);
  ASSERT_EQ(t.cells.size(), 2000u);
  for (int r = 0; r < 25; ++r) EXPECT_EQ(t.row_top_line[static_cast<size_t>(r)], 16 * r);
  EXPECT_EQ(t.cells[0].character, 'A');
  EXPECT_EQ(t.cells[0].attribute, 0x1E);
  EXPECT_EQ(t.cells[1999].character, 'Z');
  EXPECT_EQ(t.cells[1].character, 0x20);  // as the mode set left it
  EXPECT_EQ(t.cells[1].attribute, 0x07);
  EXPECT_EQ(t.cursor_row, 10);
  EXPECT_EQ(t.cursor_column, 5);
  EXPECT_TRUE(t.blink_enabled);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(t.colours[i], kStandardColours[i]) << i;
}

TEST(TextScanout, ScrolledPictureWithSplitScreenAsTheViewerSetsIt) {
  VgaMachine v;
  v.FillPattern();
  // Text from buffer row 20 scrolled 5 lines up, the status line (row 0) in the bottom 16.
  v.Crtc(0x0C, 0x06);  // 0640h = 20 * 80
  v.Crtc(0x0D, 0x40);
  v.Crtc(0x08, 5);
  v.Crtc(0x18, 0x7F);  // 383 = 17Fh: bit 8 stays set from mode 3, bit 9 cleared below
  v.Crtc(0x09, 0x0F);
  v.Crtc(0x0A, 0x20);  // cursor off
  v.Int10(0x1003, 0x0000);
  const host::TextScanout t = ScanOutText(v.m->vga, v.m->memory, 20);
  // Rows begin on line 0 (partly shown), then every 16 lines from 11, and at the split (384).
  std::vector<int> tops{0};
  for (int y = 11; y <= 383; y += 16) tops.push_back(y);
  tops.push_back(384);
  ASSERT_EQ(t.row_top_line, tops);
  ASSERT_EQ(t.rows, static_cast<int>(tops.size()));
  for (int r = 0; r + 1 < t.rows; ++r)
    for (int c = 0; c < 80; c += 13) {
      const int a = (20 + r) * 80 + c;
      ASSERT_EQ(t.cells[static_cast<size_t>(r * 80 + c)].character, v.Char(a)) << r << " " << c;
      ASSERT_EQ(t.cells[static_cast<size_t>(r * 80 + c)].attribute, v.Attr(a)) << r << " " << c;
    }
  const size_t split = static_cast<size_t>((t.rows - 1) * 80);
  EXPECT_EQ(t.cells[split].character, v.Char(0));
  EXPECT_EQ(t.cells[split + 79].character, v.Char(79));
  EXPECT_EQ(t.cursor_row, -1);
  EXPECT_FALSE(t.blink_enabled);
}

TEST(CellsDump, GlyphLinesThenAnEmptyLineThenAttributeLines) {
  host::TextScanout t;
  t.columns = 3;
  t.rows = 2;
  t.cells = {{'H', 0x1E}, {0xC4, 0x07}, {0x01, 0xF0}, {0x00, 0x00}, {0xFF, 0x8a}, {'~', 0x4F}};
  EXPECT_EQ(host::CellsDumpText(t),
            "H\u2500\u263A\n"
            " \u00A0~\n"
            "\n"
            "1E07F0\n"
            "008A4F\n");
}

TEST(CellsDump, FileThatCannotBeWrittenIsReported) {
  host::TextScanout t;
  EXPECT_FALSE(host::WriteCellsDump(t, std::string("/nonexistent-folder/cells.txt")));
}

}  // namespace
}  // namespace quirn::test
