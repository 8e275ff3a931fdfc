#include "platform/bios/rom_fonts.hpp"

#include <cstddef>
#include <cstdint>

namespace quirn::bios {

// Made at build time (tools/glyph_table): 256 glyphs of `height` rows each.
extern const uint8_t kRomGlyphs8[256 * 8];
extern const uint8_t kRomGlyphs14[256 * 14];
extern const uint8_t kRomGlyphs16[256 * 16];

namespace {

// The ROM keeps only the rows within each font's height; the character generator's slots
// have 32.
void Expand(const uint8_t* rows, int height, GlyphSet& set) {
  set.height = height;
  for (size_t ch = 0; ch < 256; ++ch)
    for (size_t r = 0; r < static_cast<size_t>(height); ++r) set.rows[ch][r] = rows[ch * static_cast<size_t>(height) + r];
}

struct ExpandedFonts {
  GlyphSet f8, f14, f16;
  FontRom rom;
  ExpandedFonts() {
    Expand(kRomGlyphs8, 8, f8);
    Expand(kRomGlyphs14, 14, f14);
    Expand(kRomGlyphs16, 16, f16);
    rom = FontRom{&f8, &f14, &f16};
  }
};

}  // namespace

const FontRom& RomFonts() {
  static const ExpandedFonts fonts;
  return fonts.rom;
}

}  // namespace quirn::bios
