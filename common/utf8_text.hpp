#pragma once
// Texts in UTF-8 and in code page 437, the viewer's character set.
#include <cstddef>
#include <span>
#include <string>

namespace quirn {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points
// beyond U+10FFFF) and hold at least one character beyond ASCII: a text that the viewer,
// which shows code page 437, would show garbled.
bool IsUtf8BeyondAscii(std::span<const uint8_t> bytes);

struct Cp437Text {
  std::string bytes;
  size_t replaced = 0;  // characters code page 437 does not have (a leading byte-order mark too)
};

// A UTF-8 text in code page 437: ASCII as it is; characters the code page has become their
// bytes; typographic quotes, dashes, the ellipsis and blanks their ASCII forms; everything else
// "?". A byte-order mark at the start goes.
Cp437Text Utf8ToCp437(std::span<const uint8_t> utf8);

// A code page 437 text in UTF-8: bytes from 80h on become the characters the screen shows for
// them; ASCII, control characters included, stays as it is.
std::string Cp437ToUtf8(std::span<const uint8_t> cp437);

}  // namespace quirn
