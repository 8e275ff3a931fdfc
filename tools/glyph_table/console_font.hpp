#pragma once
// The character generator's glyphs read from Debian's console fonts (files of the kbd formats
// PSF 1 and 2, gzip-compressed): CP437 in 8, 14 and 16 lines. The build turns them into the
// video BIOS's compiled-in table (platform/bios/rom_fonts.hpp); the tests hold the two together.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/hardware/vga/glyphs.hpp"

namespace quirn::host {

// 256 glyphs in CP437 order, as the character generator holds them.
using ConsoleFont = GlyphSet;

// A parsed font file: its glyphs and, when it has one, the Unicode values of each glyph.
struct PsfFont {
  int height = 0;
  int glyph_bytes = 0;
  std::vector<std::vector<uint8_t>> glyphs;
  std::vector<std::vector<char32_t>> unicode;  // empty without a table
};

// Parses the (already decompressed) bytes of a PSF 1 or PSF 2 font of 8-dot-wide glyphs;
// false with `error` set when they are not one.
bool ParsePsf(const std::vector<uint8_t>& bytes, PsfFont& font, std::string& error);
// Reads a gzip-compressed (or plain) font file.
bool LoadPsfFile(const std::string& path, PsfFont& font, std::string& error);

// The glyph set for a character height: 16, 14 or 8 lines; any other height takes the next
// taller cut (above 16 lines the 16-line one). Loaded once; throws std::runtime_error naming
// the missing file and its package.
const ConsoleFont& ConsoleFontFor(int character_height);

// The folders searched for the font files, in order.
std::vector<std::string> ConsoleFontFolders();

}  // namespace quirn::host
