#pragma once
// Small string routines shared by the programs.
#include <cstdint>

#include "common/short_string.hpp"

namespace quirn {

// Only a to z become capitals; every other byte, letters above 127 included, stays.
ShortString UpperCaseCopy(const ShortString& s);

// The value of one hexadecimal digit of either case, or -1 for any other character.
int HexDigitValue(char c);

// Hexadecimal text to a 32-bit signed number. `HexErrorPos` becomes 0 on success, else the
// 1-based position of the first non-digit, or the length of a text longer than 8 characters;
// the result is then -1 (which FFFFFFFF also gives: only HexErrorPos tells them apart).
int32_t HexToNumber(const ShortString& s, uint16_t& HexErrorPos);

void StrAssign(ShortString& dest, const ShortString& s);
// A destination already 255 characters long stays unchanged.
void StrAppend(ShortString& dest, const ShortString& s);

// The directory part of a full file name, up to and including its last backslash; a name
// without a backslash gives an empty string. Only "\" separates.
ShortString ProgramDirectory(const ShortString& program_full_name);

}  // namespace quirn
