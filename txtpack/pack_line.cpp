#include "txtpack/pack_line.hpp"

#include <cstring>
#include <string_view>

#include "txtpack/line_reader/byte_scan.hpp"

namespace quirn::txtpack {

namespace {
constexpr uint8_t kHardBlank = 255;
}  // namespace

// Each step over a blank run either puts one TAB in place of the d blanks up to the next stop
// (d > 1) or keeps the single blank before a stop; d is 8 after the first step. A character at
// index k (from 0) stands in column k + 1, since the line holds no TAB. The packed line is never
// longer than the line, so it can be built in place in one pass: the same result as LongDelete
// and LongInsertChar for every TAB, without a new block and a copy of the line per TAB.
uint32_t PackChars(const uint8_t* s, uint32_t n, uint8_t* out) {
  uint32_t i = 0;  // next character to look at
  uint32_t w = 0;  // end of the packed part
  for (;;) {
    // Single blanks never change, so only a pair of blanks starts work.
    const uint32_t j = FindPair(s, i, n, kBlank);
    if (out + w != s + i) std::memmove(out + w, s + i, j - i);
    w += j - i;
    if (j == n) break;
    i = SkipRun(s, j + 2, n, kBlank);
    uint32_t blanks = i - j;
    const uint32_t d = TabDistance(static_cast<uint16_t>(j + 1));
    if (blanks >= d) {
      out[w++] = d != 1 ? kTab : kBlank;
      blanks -= d;
      const uint32_t tabs = blanks / 8;
      std::memset(out + w, kTab, tabs);
      w += tabs;
      blanks %= 8;
    }
    std::memset(out + w, kBlank, blanks);
    w += blanks;
  }
  while (w > 0 && (out[w - 1] == kBlank || out[w - 1] == kTab)) --w;
  return w;
}

void HardBlanksToBlanks(uint8_t* s, uint32_t n) {
  for (uint32_t k = 0; k < n; ++k)
    if (s[k] == kHardBlank) s[k] = kBlank;
}

// The packed line then moves into a block of its exact size.
void PackLine(LongString& Line, uint8_t Level) {
  const uint32_t n = Line.Length();
  uint8_t* s = Line.Chars();
  if (Level == 3) HardBlanksToBlanks(s, n);
  const uint32_t w = PackChars(s, n, s);
  if (w < n) {
    LongString packed(*Line.runtime(), std::string_view(reinterpret_cast<const char*>(s), w));
    Line = std::move(packed);
  }
}

}  // namespace quirn::txtpack
