// glyph-table OUT.cpp: writes the video BIOS's font table, the CP437 glyphs of 8, 14 and 16
// lines as the console font reader derives them from the installed font files
// (kRomGlyphs8/14/16, read by platform/bios/rom_fonts.cpp).
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "tools/glyph_table/console_font.hpp"

namespace {

// The glyphs' rows within the font's height, glyph after glyph; the rows below are blank.
void WriteSet(std::FILE* out, const quirn::GlyphSet& set) {
  std::fprintf(out, "extern const uint8_t kRomGlyphs%d[256 * %d];\n", set.height, set.height);
  std::fprintf(out, "const uint8_t kRomGlyphs%d[256 * %d] = {\n", set.height, set.height);
  for (const auto& glyph : set.rows) {
    std::fprintf(out, " ");
    for (int r = 0; r < set.height; ++r) std::fprintf(out, " 0x%02X,", glyph[static_cast<size_t>(r)]);
    std::fprintf(out, "\n");
  }
  std::fprintf(out, "};\n");
}

std::string ReadAll(const std::string& path) {
  std::string text;
  if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, n);
    std::fclose(in);
  }
  return text;
}

bool SameContent(const std::string& a, const std::string& b) {
  const std::string x = ReadAll(a);
  return !x.empty() && x == ReadAll(b);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: glyph-table OUT.cpp\n");
    return 2;
  }
  const std::string path = argv[1];
  const std::string temporary = path + ".part";
  std::FILE* out = std::fopen(temporary.c_str(), "w");
  if (!out) {
    std::perror(temporary.c_str());
    return 1;
  }
  try {
    std::fprintf(out, "// Made by glyph-table from the console font files at build time.\n");
    std::fprintf(out, "#include <cstdint>\n\nnamespace quirn::bios {\n\n");
    for (int height : {8, 14, 16}) {
      const quirn::GlyphSet& set = quirn::host::ConsoleFontFor(height);
      if (set.height != height) throw std::runtime_error("the " + std::to_string(height) + "-line font has " +
                                                         std::to_string(set.height) + " lines");
      WriteSet(out, set);
    }
    std::fprintf(out, "\n}  // namespace quirn::bios\n");
  } catch (const std::exception& e) {
    std::fclose(out);
    std::remove(temporary.c_str());
    std::fprintf(stderr, "glyph-table: %s\n", e.what());
    return 1;
  }
  if (std::fclose(out) != 0) {
    std::perror(temporary.c_str());
    std::remove(temporary.c_str());
    return 1;
  }
  // A table that came out as before is left alone, so that nothing is rebuilt for it.
  if (SameContent(temporary, path)) {
    std::remove(temporary.c_str());
    return 0;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::perror(path.c_str());
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
