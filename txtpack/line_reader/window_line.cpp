#include "txtpack/line_reader/window_line.hpp"

#include <algorithm>
#include <cstring>

#include "txtpack/line_reader/byte_scan.hpp"

namespace quirn::txtpack {

namespace {
constexpr uint8_t kTab = 9;
constexpr uint8_t kLF = 10;
constexpr uint8_t kCR = 13;
constexpr uint8_t kBlank = 32;

bool IsLineEnd(uint8_t c) { return c == kCR || c == kLF; }
}  // namespace

bool StartWindowLine(const TextReader& Reader, const ReadLineSettings& settings, WindowStart& start) {
  if (settings.RawMode || Reader.Index < 1 || Reader.Index > Reader.Count || Reader.Pos >= Reader.Size) return false;
  start.chars = Reader.Buffer.Near() + (Reader.Index - 1);
  start.in_window = static_cast<uint32_t>(Reader.Count - Reader.Index + 1);
  start.heap = MeasureLineRoom(Reader.runtime(), settings);
  // Bytes before the input's end, so that no character but the last can end the line there; a
  // line of max_len characters or more may be cut.
  start.limit = std::min({start.in_window, static_cast<uint32_t>(Reader.Size - Reader.Pos), start.heap.max_len});
  return true;
}

bool EndWindowLine(const TextReader& Reader, const WindowStart& start, uint32_t count, uint32_t length,
                   WindowLine& line) {
  const LineRoom& heap = start.heap;
  if (length + 1 > heap.max_len) return false;
  if (heap.Rounded(heap.work) + heap.Rounded(length + 2) > heap.largest) return false;
  // The line end, and the other one of CR and LF right behind it, which joins it.
  const uint8_t* s = start.chars;
  uint32_t taken = count + 1;
  if (static_cast<int64_t>(Reader.Pos) + taken < Reader.Size) {
    if (taken >= start.in_window) return false;
    if (IsLineEnd(s[taken]) && s[taken] != s[count]) ++taken;
  }
  line.chars = s;
  line.count = count;
  line.length = length;
  line.taken = taken;
  return true;
}

void PassWindowLine(TextReader& Reader, const WindowLine& line) {
  Reader.Index += static_cast<int32_t>(line.taken);
  Reader.Pos += static_cast<int32_t>(line.taken);
  Reader.AtEnd = Reader.Pos >= Reader.Size;
}

void ExpandTabs(const WindowLine& line, uint8_t* out) {
  uint32_t w = 0;
  uint32_t k = 0;
  while (k < line.count) {
    const uint32_t run = FindFirstOfThree(line.chars + k, line.count - k, kTab, kTab, kTab);
    std::memcpy(out + w, line.chars + k, run);
    w += run;
    k += run;
    if (k == line.count) break;
    const uint32_t blanks = 8 - w % 8;
    std::memset(out + w, kBlank, blanks);
    w += blanks;
    ++k;
  }
}

}  // namespace quirn::txtpack
