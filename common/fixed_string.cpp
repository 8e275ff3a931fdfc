/*
 * Writes numbers as text into a caller's 16-byte buffer; the returned view points into that
 * buffer, has no terminating zero and holds only until the buffer is reused.
 */
#include "common/fixed_string.hpp"

namespace quirn {

std::string_view FormatDecimal(char (&out)[16], int32_t value, int width) {
  char digits[12];
  int n = 0;
  // Negated as unsigned: the smallest value has no positive counterpart.
  uint32_t rest = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  // Lowest digit first; the body runs once even for 0, which gives "0".
  do {
    digits[n++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (value < 0) digits[n++] = '-';
  // The cap at 15 keeps the padding inside `out`.
  if (width > 15) width = 15;
  int len = 0;
  for (int pad = width - n; pad > 0; --pad) out[len++] = ' ';
  while (n > 0) out[len++] = digits[--n];
  return std::string_view(out, static_cast<size_t>(len));
}

std::string_view FormatHex(char (&out)[16], uint32_t value, int digits) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  if (digits > 8) digits = 8;
  for (int i = digits - 1; i >= 0; --i) {
    // Digits above `digits` are lost: 0x1234 with 2 gives "34".
    out[i] = kDigits[value & 0x0F];
    value >>= 4;
  }
  return std::string_view(out, static_cast<size_t>(digits));
}

}  // namespace quirn
