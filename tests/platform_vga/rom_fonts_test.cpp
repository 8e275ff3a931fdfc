// The video BIOS's compiled-in glyphs against the console font files they are made from.
#include "platform/bios/rom_fonts.hpp"

#include <gtest/gtest.h>

#include "tools/glyph_table/console_font.hpp"

namespace quirn::bios {
namespace {

// Compares all 32 row slots of a glyph, so the unused ones past the height must agree too.
TEST(RomFonts, TableIsWhatTheFontReaderGivesForEveryCharacter) {
  for (int height : {8, 14, 16}) {
    const GlyphSet* rom = RomFonts().For(height);
    // Stops the test here, because the null pointer would be dereferenced next.
    ASSERT_NE(rom, nullptr) << height;
    const GlyphSet& read = host::ConsoleFontFor(height);
    EXPECT_EQ(rom->height, read.height);
    for (size_t ch = 0; ch < 256; ++ch)
      for (size_t r = 0; r < 32; ++r)
        ASSERT_EQ(rom->rows[ch][r], read.rows[ch][r]) << "height " << height << " char " << ch << " row " << r;
  }
}

TEST(RomFonts, HeightsBetweenTheCutsTakeTheNextTallerOne) {
  const FontRom& rom = RomFonts();
  const struct {
    // Both sides of each cut are asked for: 8 still gives 8, while 9 gives 14. Past the tallest
    // font there is nothing taller, so 32 gives 16.
    int asked, given;
  } cases[] = {{1, 8}, {8, 8}, {9, 14}, {14, 14}, {15, 16}, {16, 16}, {32, 16}};
  for (const auto& c : cases) {
    ASSERT_NE(rom.For(c.asked), nullptr);
    EXPECT_EQ(rom.For(c.asked)->height, c.given) << c.asked;
  }
}

TEST(RomFonts, EachGlyphStaysWithinItsHeight) {
  for (int height : {8, 14, 16}) {
    const GlyphSet& f = *RomFonts().For(height);
    for (size_t ch = 0; ch < 256; ++ch) {
      int lit = 0;
      for (size_t r = 0; r < 32; ++r) {
        if (r >= static_cast<size_t>(height)) {
          ASSERT_EQ(f.rows[ch][r], 0) << height << " " << ch;
        }
        // Counts rows with at least one pixel set, not pixels.
        lit += f.rows[ch][r] != 0;
      }
      // The comparison works both ways: these three characters must be empty, and every other one
      // must show something.
      const bool blank = ch == 0x00 || ch == 0x20 || ch == 0xFF;
      EXPECT_EQ(lit == 0, blank) << "height " << height << " char " << ch;
    }
  }
}

}  // namespace
}  // namespace quirn::bios
