#include "common/utf8_text.hpp"

#include <array>
#include <optional>
#include <string_view>

#include "platform/host/cp437.hpp"

namespace quirn {

namespace {

// One character of a well-formed sequence, and how many bytes it took; nothing when the
// bytes at `at` are not one.
struct Decoded {
  char32_t cp;
  size_t length;
};

std::optional<Decoded> DecodeAt(std::span<const uint8_t> s, size_t at) {
  const uint8_t b = s[at];
  if (b < 0x80) return Decoded{b, 1};
  size_t length;
  char32_t cp;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    cp = b & 0x07;
  } else {
    return std::nullopt;
  }
  if (at + length > s.size()) return std::nullopt;
  for (size_t i = 1; i < length; ++i) {
    if ((s[at + i] & 0xC0) != 0x80) return std::nullopt;
    cp = cp << 6 | (s[at + i] & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return Decoded{cp, length};
}

// The ASCII forms of the typographic characters that texts use instead of plain ones.
std::string_view AsciiForm(char32_t cp) {
  switch (cp) {
    case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032: return "'";
    case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033: return "\"";
    case 0x2039: return "<";
    case 0x203A: return ">";
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212: return "-";
    case 0x2026: return "...";
    case 0x2000: case 0x2001: case 0x2002: case 0x2003: case 0x2004: case 0x2005: case 0x2006:
    case 0x2007: case 0x2008: case 0x2009: case 0x200A: case 0x202F: case 0x205F: case 0x3000: return " ";
    default: return {};
  }
}

// The upper half of the code page by character; the lower half is ASCII and stays itself.
std::optional<uint8_t> UpperHalfByte(char32_t cp) {
  static const auto kTable = [] {
    std::array<char32_t, 128> t{};
    for (int b = 0x80; b <= 0xFF; ++b) t[static_cast<size_t>(b - 0x80)] = Cp437ToUnicode(static_cast<uint8_t>(b));
    return t;
  }();
  for (size_t i = 0; i < kTable.size(); ++i)
    if (kTable[i] == cp) return static_cast<uint8_t>(0x80 + i);
  return std::nullopt;
}

}  // namespace

bool IsUtf8BeyondAscii(std::span<const uint8_t> bytes) {
  bool beyond = false;
  for (size_t at = 0; at < bytes.size();) {
    const auto d = DecodeAt(bytes, at);
    if (!d) return false;
    beyond = beyond || d->cp >= 0x80;
    at += d->length;
  }
  return beyond;
}

Cp437Text Utf8ToCp437(std::span<const uint8_t> utf8) {
  Cp437Text out;
  out.bytes.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    const auto d = DecodeAt(utf8, at);
    if (!d) {  // a stray byte of another encoding: one character the code page cannot show
      out.bytes += '?';
      ++out.replaced;
      ++at;
      continue;
    }
    at += d->length;
    if (d->cp < 0x80) {
      out.bytes += static_cast<char>(d->cp);
    } else if (const auto b = UpperHalfByte(d->cp)) {
      out.bytes += static_cast<char>(*b);
    } else if (d->cp == 0xFEFF && at == d->length) {
      ++out.replaced;
    } else {
      const std::string_view ascii = AsciiForm(d->cp);
      out.bytes += ascii.empty() ? std::string_view("?") : ascii;
      ++out.replaced;
    }
  }
  return out;
}

std::string Cp437ToUtf8(std::span<const uint8_t> cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (uint8_t b : cp437) {
    if (b < 0x80)
      out += static_cast<char>(b);
    else
      AppendUtf8(out, Cp437ToUnicode(b));
  }
  return out;
}

}  // namespace quirn
