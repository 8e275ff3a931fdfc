#pragma once
// The character generator's glyphs: CP437 in 8, 14 and 16 lines, taken from Debian's console
// fonts (files of the kbd formats PSF 1 and 2, gzip-compressed).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quirn::host {

// 256 glyphs in CP437 order; each has 32 rows as a VGA's character slot does, the rows below
// the font's height blank. Bit 7 of a row is the leftmost dot.
struct ConsoleFont {
  int height = 0;
  std::array<std::array<uint8_t, 32>, 256> rows{};
};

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
