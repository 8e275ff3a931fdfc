#include "txtpack/pack_line.hpp"

#include <string_view>

namespace quirn::txtpack {

namespace {
constexpr uint8_t kTab = 9;
constexpr uint8_t kBlank = 32;
constexpr uint8_t kHardBlank = 255;
}  // namespace

// Each step over a blank run either puts one TAB in place of the d blanks up to the next stop
// (d > 1) or keeps the single blank before a stop; d is 8 after the first step. The packed line
// is never longer than the line, so it is built in place in one pass and then moved into a block
// of its exact size: the same result as LongDelete and LongInsertChar for every TAB, without a
// new block and a copy of the line per TAB.
void PackLine(LongString& Line, uint8_t Level) {
  const uint32_t n = Line.Length();
  uint8_t* s = Line.Chars();
  if (Level == 3) {
    for (uint32_t k = 0; k < n; ++k)
      if (s[k] == kHardBlank) s[k] = kBlank;
  }

  uint32_t i = 0;  // next character to look at
  uint32_t w = 0;  // end of the packed part
  uint32_t col = 1;
  while (i < n) {
    if (s[i] != kBlank) {
      s[w++] = s[i++];
      ++col;
      continue;
    }
    const uint32_t j = i;
    while (i < n && s[i] == kBlank) ++i;
    uint32_t blanks = i - j;
    uint32_t d = TabDistance(static_cast<uint16_t>(col));
    while (blanks >= d) {
      s[w++] = d != 1 ? kTab : kBlank;
      blanks -= d;
      col += d;
      d = TabDistance(static_cast<uint16_t>(col));
    }
    col += blanks;
    while (blanks-- > 0) s[w++] = kBlank;
  }
  while (w > 0 && (s[w - 1] == kBlank || s[w - 1] == kTab)) --w;

  if (w < n) {
    LongString packed(*Line.runtime(), std::string_view(reinterpret_cast<const char*>(s), w));
    Line = std::move(packed);
  }
}

}  // namespace quirn::txtpack
