#pragma once
// The next line taken straight from a reader's window, for a caller that can use its characters
// where they stand instead of a heap string: the line is the one ReadLine would give, and the
// reader ends where ReadLine would leave it. Host only: the window is plain memory there.
#include <cstdint>

#include "txtpack/line_reader/read_line.hpp"
#include "txtpack/line_reader/text_reader.hpp"

namespace quirn::txtpack {

// Where the next line starts in the window and how far a line that ReadLine would take without
// touching the file or cutting it may reach.
struct WindowStart {
  const uint8_t* chars = nullptr;
  uint32_t in_window = 0;  // bytes from `chars` to the window's end: all of them may be read
  uint32_t limit = 0;      // a line end must lie before this, and a TAB-free line is shorter
  LineRoom heap;
};

struct WindowLine {
  const uint8_t* chars = nullptr;  // in the window, TABs not yet turned into blanks
  uint32_t count = 0;              // bytes at `chars`
  uint32_t length = 0;             // characters once every TAB is its blanks
  uint32_t taken = 0;              // bytes of the input the line takes, its line end included
};

// False when the next line needs ReadLine whatever it holds: the window is exhausted, the input
// at its end, or the reader in raw mode.
bool StartWindowLine(const TextReader& Reader, const ReadLineSettings& settings, WindowStart& start);

// Completes a line whose line end (CR or LF) lies at `count` < start.limit and which is `length`
// characters long once its TABs are blanks. False when ReadLine must take it after all: it
// reaches the limit, the heap could not hold ReadLine's work buffer and the line side by side
// (then ReadLine's blocks would not all be had and given back with no effect), or the byte that
// may pair with its line end lies beyond the window.
bool EndWindowLine(const TextReader& Reader, const WindowStart& start, uint32_t count, uint32_t length,
                   WindowLine& line);

// Moves the reader past a line that EndWindowLine completed. The reader is not moved before.
void PassWindowLine(TextReader& Reader, const WindowLine& line);

// Writes the line's `length` characters to `out`, every TAB as blanks up to the next multiple of
// 8 columns.
void ExpandTabs(const WindowLine& line, uint8_t* out);

}  // namespace quirn::txtpack
