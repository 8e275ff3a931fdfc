#pragma once
// The packing of one line: runs of blanks that reach a tab stop (every 8 columns, columns
// counted from 1) become TABs, blanks and TABs at the end go.
#include <cstdint>

#include "txtpack/line_reader/long_string.hpp"

namespace quirn::txtpack {

// Columns from Col up to the next tab stop: 8 at column 1, 1 at column 8.
inline uint16_t TabDistance(uint16_t Col) { return static_cast<uint16_t>(8 - (Col - 1) % 8); }

// Packs a line that holds no TAB. At Level 3 character 255 counts as a blank first. Two or more
// blanks that end at a tab stop become one TAB; a single blank before a tab stop stays.
void PackLine(LongString& Line, uint8_t Level);

}  // namespace quirn::txtpack
