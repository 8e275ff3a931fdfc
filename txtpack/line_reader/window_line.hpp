#pragma once
// The next lines taken straight from a reader's window, for a caller that can use their
// characters where they stand instead of heap strings: each line is the one ReadLine would give,
// and the reader ends where ReadLine would leave it. Host only: the window is plain memory there.
#include <algorithm>
#include <cstdint>

#include "txtpack/line_reader/read_line.hpp"
#include "txtpack/line_reader/text_reader.hpp"

namespace quirn::txtpack {

// What holds for every line while the heap stays as it is: ReadLine's limit, and the longest
// line for which the heap could hold ReadLine's work buffer and the line side by side (then
// ReadLine's blocks would all be had and given back with no effect).
struct WindowLines {
  uint32_t max_len = 0;
  uint32_t longest = 0;
};

// Where the next line starts in the window and how far a line that ReadLine would take without
// touching the file or cutting it may reach.
struct WindowStart {
  const uint8_t* chars = nullptr;
  uint32_t in_window = 0;  // bytes from `chars` to the window's end: all of them may be read
  uint32_t limit = 0;      // a line end must lie before this, and a TAB-free line is shorter
};

struct WindowLine {
  const uint8_t* chars = nullptr;  // in the window, TABs not yet turned into blanks
  uint32_t count = 0;              // bytes at `chars`
  uint32_t length = 0;             // characters once every TAB is its blanks
  uint32_t taken = 0;              // bytes of the input the line takes, its line end included
};

// False when no line can be taken this way whatever it holds: the reader is in raw mode.
bool MeasureWindowLines(TextReader& Reader, const ReadLineSettings& settings, WindowLines& lines);

// False when the next line needs ReadLine whatever it holds: the window is exhausted or the input
// at its end.
inline bool StartWindowLine(const TextReader& Reader, const WindowLines& lines, WindowStart& start) {
  if (Reader.Index < 1 || Reader.Index > Reader.Count || Reader.Pos >= Reader.Size) return false;
  start.chars = Reader.Buffer.Near() + (Reader.Index - 1);
  start.in_window = static_cast<uint32_t>(Reader.Count - Reader.Index + 1);
  // Bytes before the input's end, so that no character but the last can end the line there; a
  // line of max_len characters or more may be cut.
  start.limit = std::min({start.in_window, static_cast<uint32_t>(Reader.Size - Reader.Pos), lines.max_len});
  return true;
}

// Completes a line whose line end (CR or LF) lies at `count` < start.limit and which is `length`
// characters long once its TABs are blanks. False when ReadLine must take it after all: it is
// longer than lines.longest, or the byte that may pair with its line end lies beyond the window.
inline bool EndWindowLine(const TextReader& Reader, const WindowLines& lines, const WindowStart& start, uint32_t count,
                          uint32_t length, WindowLine& line) {
  if (length > lines.longest) return false;
  // The line end, and the other one of CR and LF right behind it, which joins it.
  const uint8_t* s = start.chars;
  uint32_t taken = count + 1;
  if (static_cast<int64_t>(Reader.Pos) + taken < Reader.Size) {
    if (taken >= start.in_window) return false;
    if ((s[taken] == '\r' || s[taken] == '\n') && s[taken] != s[count]) ++taken;
  }
  line.chars = s;
  line.count = count;
  line.length = length;
  line.taken = taken;
  return true;
}

// Moves the reader past a line that EndWindowLine completed. The reader is not moved before.
inline void PassWindowLine(TextReader& Reader, const WindowLine& line) {
  Reader.Index += static_cast<int32_t>(line.taken);
  Reader.Pos += static_cast<int32_t>(line.taken);
  Reader.AtEnd = Reader.Pos >= Reader.Size;
}

// Writes the line's `length` characters to `out`, every TAB as blanks up to the next multiple of
// 8 columns.
void ExpandTabs(const WindowLine& line, uint8_t* out);

}  // namespace quirn::txtpack
