/*
 * Provides text helpers that index characters from 1, as ShortString does; HexToNumber takes its
 * digits from HexDigitValue, and ProgramDirectory shortens a copy of the name.
 */
#include "common/string_helpers.hpp"

namespace quirn {

ShortString UpperCaseCopy(const ShortString& s) {
  ShortString r = s;
  for (size_t i = 1; i <= r.Length(); ++i)
    if (r[i] >= 'a' && r[i] <= 'z') r[i] = static_cast<char>(r[i] - 'a' + 'A');
  return r;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int32_t HexToNumber(const ShortString& s, uint16_t& HexErrorPos) {
  const size_t n = s.Length();
  if (n > 8) {
    HexErrorPos = static_cast<uint16_t>(n);
    return -1;
  }
  // An empty text skips the loop and succeeds with 0.
  HexErrorPos = 0;
  uint32_t sum = 0;
  for (size_t i = 1; i <= n; ++i) {
    const int digit = HexDigitValue(s.At(i));
    if (digit < 0) {
      HexErrorPos = static_cast<uint16_t>(i);
      return -1;
    }
    // The first digit lands highest: for "1A", 1 shifts by 4 and A by 0, giving 26.
    sum += static_cast<uint32_t>(digit) << (4 * (n - i));
  }
  return static_cast<int32_t>(sum);
}

void StrAssign(ShortString& dest, const ShortString& s) { dest = s; }

void StrAppend(ShortString& dest, const ShortString& s) { dest.Append(s.View()); }

ShortString ProgramDirectory(const ShortString& program_full_name) {
  ShortString dir;
  StrAssign(dir, program_full_name);
  size_t pos = dir.Length();
  while (pos > 0 && dir.At(pos) != '\\') --pos;
  // "C:\A\B.EXE" stops at position 5 and leaves "C:\A\".
  dir.SetLength(pos);
  return dir;
}

}  // namespace quirn
