#pragma once
// The packing of one line: runs of blanks that reach a tab stop (every 8 columns, columns
// counted from 1) become TABs, blanks and TABs at the end go.
#include <cstdint>

#include "txtpack/line_reader/long_string.hpp"

namespace quirn::txtpack {

// Columns from Col up to the next tab stop: 8 at column 1, 1 at column 8.
inline uint16_t TabDistance(uint16_t Col) { return static_cast<uint16_t>(8 - (Col - 1) % 8); }

// Packs the n characters at s, which hold no TAB, into out (which may be s itself, or lie
// anywhere that does not overlap s): the packed length, at most n.
uint32_t PackChars(const uint8_t* s, uint32_t n, uint8_t* out);

// Character 255 becomes a blank, as level 3 asks before packing.
void HardBlanksToBlanks(uint8_t* s, uint32_t n);

// Packs a line that holds no TAB. At Level 3 character 255 counts as a blank first. Two or more
// blanks that end at a tab stop become one TAB; a single blank before a tab stop stays.
void PackLine(LongString& Line, uint8_t Level);

}  // namespace quirn::txtpack
