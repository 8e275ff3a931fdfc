#pragma once
// Cuts a reader's bytes into lines. CR LF, LF CR, CR and LF each end one line (CR CR is two);
// TABs become blanks up to the next multiple of 8 columns; a line that reaches the limit is cut,
// at its last break character when it has one.
#include <cstdint>

#include "txtpack/line_reader/long_string.hpp"
#include "txtpack/line_reader/text_reader.hpp"

namespace quirn::txtpack {

struct ReadLineSettings {
  static constexpr uint16_t kNoLimit = 65533;
  uint16_t MaxLineLength = kNoLimit;
  // Cut an over-long line right after its last break character instead of at the limit.
  bool CutAtBreak = true;
  // CR and LF are ordinary characters and TABs stay single characters.
  bool RawMode = false;
};

// Characters with a code below this end a word: control characters, blank and "!" to "-".
constexpr uint8_t kBreakLimit = 46;

// What ReadLine takes from the heap for its next line: a work buffer of `work` bytes, measured
// from the largest free block, and lines of at most `max_len` characters.
struct LineRoom {
  uint32_t largest = 0;      // the largest free block before the work buffer is taken
  uint32_t granularity = 1;  // every heap block is a multiple of this
  uint32_t work = 0;
  uint32_t max_len = 0;
  // The heap size of a block of `size` bytes.
  uint32_t Rounded(uint32_t size) const { return (size + granularity - 1) / granularity * granularity; }
};
LineRoom MeasureLineRoom(Runtime& rt, const ReadLineSettings& settings);

// Reads the next line of Reader into a new string in Line (the caller has released the previous
// one). Line becomes null when Reader is already at its end. Memory comes from the reader's
// run-time heap: a work buffer of up to 65535 bytes while the line is built, then exactly the
// line's size.
void ReadLine(LongString& Line, TextReader& Reader, const ReadLineSettings& settings = {});

}  // namespace quirn::txtpack
