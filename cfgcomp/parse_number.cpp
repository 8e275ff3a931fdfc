/*
 * Turns one token of the configuration text into a 32-bit signed number. A "$" as the first
 * character sends the text to HexToNumber; leading blanks, a sign or decimal digits go through the
 * local converter. After a false return the value must not be used, because the hexadecimal path
 * stores it before the error position is checked.
 */
#include "cfgcomp/parse_number.hpp"

#include "common/string_helpers.hpp"

namespace quirn::cfgcomp {

namespace {

// The integer conversion of the language's run-time: the whole text must be the number.
bool ConvertInteger(std::string_view s, int32_t& value) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const bool hex = i < s.size() && s[i] == '$';
  if (hex) ++i;
  if (i == s.size()) return false;
  uint64_t magnitude = 0;
  for (; i < s.size(); ++i) {
    const int digit = hex ? HexDigitValue(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
    if (digit < 0) return false;
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    // Checked after each digit, so the 64-bit magnitude can't overflow however long the text is.
    if (magnitude > 0xFFFFFFFFull) return false;
  }
  uint32_t bits;
  if (hex) {
    // Hexadecimal digits give the 32-bit pattern itself, so $FFFFFFFF is -1.
    bits = static_cast<uint32_t>(magnitude);
  } else {
    // A minus sign allows one more: "-2147483648" passes, "2147483648" is refused.
    if (magnitude > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return false;
    bits = static_cast<uint32_t>(magnitude);
  }
  if (negative) bits = 0u - bits;
  value = static_cast<int32_t>(bits);
  return true;
}

}  // namespace

bool ParseNumber(const ShortString& text, int32_t& value) {
  if (text.Length() > 0 && text.At(1) == '$') {
    ShortString digits = text;
    digits.Delete(1, 1);
    uint16_t error_pos = 0;
    value = HexToNumber(digits, error_pos);
    return error_pos == 0;
  }
  return ConvertInteger(text.View(), value);
}

}  // namespace quirn::cfgcomp
