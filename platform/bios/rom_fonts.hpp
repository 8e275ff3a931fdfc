#pragma once
// The video BIOS's fonts: the CP437 glyphs of 8, 14 and 16 lines that a mode set or a font load
// puts into the character generator. The table is made at build time from Debian's console
// fonts (tools/glyph_table), so nothing reads a font file at run time.
#include "platform/hardware/vga/glyphs.hpp"

namespace quirn::bios {

const FontRom& RomFonts();

}  // namespace quirn::bios
