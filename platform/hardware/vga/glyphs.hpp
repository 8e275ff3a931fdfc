#pragma once
// The glyphs a character generator can be loaded with. The video BIOS carries them in its ROM
// and hands them to the VGA; the renderer draws the set of the height last loaded.
#include <array>
#include <cstdint>

namespace quirn {

// 256 glyphs in CP437 order; each has 32 rows as a VGA's character slot does, the rows below
// the font's height blank. Bit 7 of a row is the leftmost dot.
struct GlyphSet {
  int height = 0;
  std::array<std::array<uint8_t, 32>, 256> rows{};
};

// The sets of 8, 14 and 16 lines.
struct FontRom {
  const GlyphSet* f8 = nullptr;
  const GlyphSet* f14 = nullptr;
  const GlyphSet* f16 = nullptr;

  // The set for a character height: any height but 8, 14 and 16 takes the next taller cut
  // (above 16 lines the 16-line one); nullptr when the ROM holds none.
  const GlyphSet* For(int character_height) const {
    if (character_height <= 8) return f8;
    if (character_height <= 14) return f14;
    return f16;
  }
};

}  // namespace quirn
