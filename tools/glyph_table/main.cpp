// glyph-table OUT.cpp: writes the video BIOS's font table, the CP437 glyphs of 8, 14 and 16
// lines as the console font reader derives them from the installed font files.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/glyph_table/console_font.hpp"

namespace {

void WriteSet(std::FILE* out, const char* name, const quirn::GlyphSet& set) {
  std::fprintf(out, "const GlyphSet %s{%d, {{\n", name, set.height);
  for (const auto& glyph : set.rows) {
    std::fprintf(out, "  {{");
    for (size_t r = 0; r < glyph.size(); ++r) std::fprintf(out, "%s0x%02X", r ? "," : "", glyph[r]);
    std::fprintf(out, "}},\n");
  }
  std::fprintf(out, "}}};\n");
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
    std::fprintf(out, "#include \"platform/bios/rom_fonts.hpp\"\n\nnamespace quirn::bios {\n\nnamespace {\n");
    WriteSet(out, "kFont8", quirn::host::ConsoleFontFor(8));
    WriteSet(out, "kFont14", quirn::host::ConsoleFontFor(14));
    WriteSet(out, "kFont16", quirn::host::ConsoleFontFor(16));
    std::fprintf(out, "}  // namespace\n\n");
    std::fprintf(out, "const FontRom& RomFonts() {\n  static const FontRom rom{&kFont8, &kFont14, &kFont16};\n  return rom;\n}\n\n");
    std::fprintf(out, "}  // namespace quirn::bios\n");
  } catch (const std::exception& e) {
    std::fclose(out);
    std::remove(temporary.c_str());
    std::fprintf(stderr, "glyph-table: %s\n", e.what());
    return 1;
  }
  if (std::fclose(out) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::perror(path.c_str());
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
