#include "tools/glyph_table/console_font.hpp"

#include <zlib.h>

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>

#include "platform/host/cp437.hpp"

namespace quirn::host {

namespace {

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

// PSF 1 table: per glyph 16-bit values up to FFFFh; FFFEh begins combining sequences, which
// name no single character and are skipped.
bool ReadPsf1Table(const std::vector<uint8_t>& b, size_t at, PsfFont& f) {
  for (auto& list : f.unicode) {
    bool in_sequence = false;
    for (;;) {
      if (at + 2 > b.size()) return false;
      const uint16_t v = static_cast<uint16_t>(b[at] | b[at + 1] << 8);
      at += 2;
      if (v == 0xFFFF) break;
      if (v == 0xFFFE) in_sequence = true;
      else if (!in_sequence) list.push_back(v);
    }
  }
  return true;
}

// PSF 2 table: per glyph UTF-8 characters up to FFh; FEh begins sequences.
bool ReadPsf2Table(const std::vector<uint8_t>& b, size_t at, PsfFont& f) {
  for (auto& list : f.unicode) {
    bool in_sequence = false;
    for (;;) {
      if (at >= b.size()) return false;
      const uint8_t lead = b[at];
      if (lead == 0xFF) {
        ++at;
        break;
      }
      if (lead == 0xFE) {
        in_sequence = true;
        ++at;
        continue;
      }
      const int len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
      if (len == 0 || at + static_cast<size_t>(len) > b.size()) return false;
      char32_t cp = len == 1 ? lead : lead & (0x7F >> len);
      for (int i = 1; i < len; ++i) cp = (cp << 6) | (b[at + static_cast<size_t>(i)] & 0x3F);
      at += static_cast<size_t>(len);
      if (!in_sequence) list.push_back(cp);
    }
  }
  return true;
}

}  // namespace

bool ParsePsf(const std::vector<uint8_t>& b, PsfFont& f, std::string& error) {
  size_t glyphs_at = 0, count = 0;
  bool has_table = false, psf2 = false;
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    const uint8_t mode = b[2];
    count = (mode & 0x01) ? 512 : 256;
    has_table = (mode & 0x06) != 0;
    f.height = f.glyph_bytes = b[3];
    glyphs_at = 4;
  } else if (b.size() >= 32 && Le32(b, 0) == 0x864AB572u) {
    psf2 = true;
    glyphs_at = Le32(b, 8);
    has_table = (Le32(b, 12) & 1) != 0;
    count = Le32(b, 16);
    f.glyph_bytes = static_cast<int>(Le32(b, 20));
    f.height = static_cast<int>(Le32(b, 24));
    if (Le32(b, 28) != 8 || f.glyph_bytes != f.height || count > 65536) {
      error = "not a font of 8-dot-wide glyphs";
      return false;
    }
  } else {
    error = "not a PSF font";
    return false;
  }
  if (f.height < 1 || f.height > 32) {
    error = "glyph height " + std::to_string(f.height) + " out of range";
    return false;
  }
  const size_t end = glyphs_at + count * static_cast<size_t>(f.glyph_bytes);
  if (end > b.size()) {
    error = "font file cut short";
    return false;
  }
  f.glyphs.assign(count, {});
  for (size_t i = 0; i < count; ++i) {
    const auto* g = b.data() + glyphs_at + i * static_cast<size_t>(f.glyph_bytes);
    f.glyphs[i].assign(g, g + f.glyph_bytes);
  }
  f.unicode.clear();
  if (has_table) {
    f.unicode.assign(count, {});
    if (!(psf2 ? ReadPsf2Table(b, end, f) : ReadPsf1Table(b, end, f))) {
      error = "font's Unicode table cut short";
      return false;
    }
  }
  return true;
}

bool LoadPsfFile(const std::string& path, PsfFont& font, std::string& error) {
  gzFile in = gzopen(path.c_str(), "rb");
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::vector<uint8_t> bytes;
  uint8_t buf[16384];
  int n;
  while ((n = gzread(in, buf, sizeof buf)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  const bool read_ok = n == 0;
  gzclose(in);
  if (!read_ok) {
    error = "cannot read " + path;
    return false;
  }
  if (!ParsePsf(bytes, font, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

std::vector<std::string> ConsoleFontFolders() {
  return {"/usr/share/consolefonts", "/usr/share/kbd/consolefonts", "/lib/kbd/consolefonts"};
}

namespace {

std::string FindFontFile(const std::string& name, const char* package) {
  for (const std::string& dir : ConsoleFontFolders()) {
    const std::string path = dir + "/" + name;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return path;
  }
  std::string tried;
  for (const std::string& dir : ConsoleFontFolders()) tried += (tried.empty() ? "" : ", ") + dir;
  throw std::runtime_error("console font " + name + " not found in " + tried + " (Debian package " +
                           package + ")");
}

PsfFont LoadOrThrow(const std::string& name, const char* package) {
  PsfFont f;
  std::string error;
  if (!LoadPsfFile(FindFontFile(name, package), f, error)) throw std::runtime_error(error);
  return f;
}

void CopyGlyph(const PsfFont& from, size_t glyph, std::array<uint8_t, 32>& to) {
  to.fill(0);
  const auto& g = from.glyphs[glyph];
  for (size_t r = 0; r < g.size() && r < to.size(); ++r) to[r] = g[r];
}

// A 16-line glyph fitted to a shorter cell, for characters a shorter font lacks: 14 lines drop
// the blank top and bottom rows, 8 lines merge each pair of rows.
void FitGlyph(const std::vector<uint8_t>& g16, int height, std::array<uint8_t, 32>& to) {
  to.fill(0);
  for (int r = 0; r < height; ++r) {
    const auto at = [&](int i) { return i < static_cast<int>(g16.size()) ? g16[static_cast<size_t>(i)] : uint8_t{0}; };
    to[static_cast<size_t>(r)] = height == 14 ? at(r + 1) : height == 8 ? static_cast<uint8_t>(at(2 * r) | at(2 * r + 1)) : at(r);
  }
}

bool IsBlank(const std::vector<uint8_t>& glyph) {
  for (uint8_t row : glyph)
    if (row) return false;
  return true;
}

// The glyphs of a font with a Unicode table in CP437 order; a character it lacks is fitted from
// the complete 16-line font. A blank glyph for anything but a space counts as lacking (the
// 14-line font's pilcrow is one).
ConsoleFont BuildFont(const PsfFont& font, const PsfFont& cp437_16) {
  std::map<char32_t, size_t> glyph_of;
  for (size_t g = 0; g < font.unicode.size(); ++g)
    for (char32_t cp : font.unicode[g])
      if (cp == U' ' || cp == U'\u00A0' || !IsBlank(font.glyphs[g])) glyph_of.emplace(cp, g);
  ConsoleFont out;
  out.height = font.height;
  for (size_t c = 0; c < 256; ++c) {
    const auto it = glyph_of.find(Cp437ToUnicode(static_cast<uint8_t>(c)));
    if (it != glyph_of.end())
      CopyGlyph(font, it->second, out.rows[c]);
    else
      FitGlyph(cp437_16.glyphs[c], font.height, out.rows[c]);
  }
  return out;
}

// The 16-line glyphs come from the font that holds all 256 in CP437 order; the Unicode-mapped
// 16-line font lacks a good part of the symbols in 01h-1Fh.
ConsoleFont Cp437OrderFont(const PsfFont& font) {
  ConsoleFont out;
  out.height = font.height;
  for (size_t c = 0; c < 256; ++c) CopyGlyph(font, c, out.rows[c]);
  return out;
}

struct FontSet {
  ConsoleFont f8, f14, f16;
};

const FontSet& Fonts() {
  static std::once_flag once;
  static std::unique_ptr<FontSet> set;
  std::call_once(once, [] {
    auto s = std::make_unique<FontSet>();
    const PsfFont cp437_16 = LoadOrThrow("default8x16.psf.gz", "console-data");
    if (cp437_16.height != 16 || cp437_16.glyphs.size() < 256) throw std::runtime_error("default8x16.psf.gz: not 256 glyphs of 16 lines");
    s->f16 = Cp437OrderFont(cp437_16);
    s->f14 = BuildFont(LoadOrThrow("Uni2-VGA14.psf.gz", "console-setup-linux"), cp437_16);
    s->f8 = BuildFont(LoadOrThrow("Uni2-VGA8.psf.gz", "console-setup-linux"), cp437_16);
    set = std::move(s);
  });
  return *set;
}

}  // namespace

const ConsoleFont& ConsoleFontFor(int character_height) {
  const FontSet& s = Fonts();
  if (character_height <= 8) return s.f8;
  if (character_height <= 14) return s.f14;
  return s.f16;
}

}  // namespace quirn::host
