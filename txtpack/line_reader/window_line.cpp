#include "txtpack/line_reader/window_line.hpp"

#include <cstring>

#include "txtpack/line_reader/byte_scan.hpp"

namespace quirn::txtpack {

bool MeasureWindowLines(TextReader& Reader, const ReadLineSettings& settings, WindowLines& lines) {
  if (settings.RawMode) return false;
  const LineRoom heap = MeasureLineRoom(Reader.runtime(), settings);
  lines.max_len = heap.max_len;
  // A line of max_len - 1 characters at most is never cut; the line's block beside the work
  // buffer must fit in the largest free block.
  const uint32_t work = heap.Rounded(heap.work);
  const uint32_t beside = heap.largest > work ? (heap.largest - work) / heap.granularity * heap.granularity : 0;
  lines.longest = std::min(heap.max_len - 1, beside >= 2 ? beside - 2 : 0);
  return beside >= 2;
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
