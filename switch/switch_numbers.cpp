/*
 * Turns text into a 32-bit number in one scan from left to right, giving up at the first character
 * that does not fit.
 */
#include "switch/switch_numbers.hpp"

#include "common/string_helpers.hpp"

namespace quirn::switcher {

std::optional<int32_t> ParseNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  uint64_t value = 0;
  if (text[i] == '$') {
    if (++i == text.size()) return std::nullopt;
    for (; i < text.size(); ++i) {
      const int d = HexDigitValue(text[i]);
      if (d < 0) return std::nullopt;
      value = value * 16 + static_cast<uint64_t>(d);
      // Checked at each digit, so value cannot overflow 64 bits however long the text is.
      if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    const auto bits = static_cast<uint32_t>(value);
    return static_cast<int32_t>(negative ? 0u - bits : bits);
  }
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    // 80000000h is let through for -2147483648; without the minus sign it is refused below.
    if (value > 0x80000000u) return std::nullopt;
  }
  if (!negative && value == 0x80000000u) return std::nullopt;
  return static_cast<int32_t>(negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value));
}

}  // namespace quirn::switcher
