#include "txtpack/pack_line.hpp"

namespace quirn::txtpack {

namespace {
constexpr uint8_t kTab = 9;
constexpr uint8_t kBlank = 32;
constexpr uint8_t kHardBlank = 255;
}  // namespace

void PackLine(LongString& Line, uint8_t Level) {
  if (Level == 3) {
    for (uint16_t k = 1; k <= Line.Length(); ++k)
      if (Line.At(k) == kHardBlank) Line.Set(k, kBlank);
  }

  uint32_t i = 1;
  uint32_t col = 1;
  while (i <= Line.Length()) {
    if (Line.At(static_cast<uint16_t>(i)) != kBlank) {
      ++i;
      ++col;
      continue;
    }
    uint32_t j = i;
    while (i <= Line.Length() && Line.At(static_cast<uint16_t>(i)) == kBlank) ++i;
    uint32_t d = TabDistance(static_cast<uint16_t>(col));
    while (i - j >= d) {
      if (d != 1) {
        LongDelete(Line, static_cast<uint16_t>(j), static_cast<uint16_t>(d));
        LongInsertChar(static_cast<char>(kTab), Line, static_cast<uint16_t>(j));
        i -= d - 1;
      }
      ++j;
      col += d;
      d = TabDistance(static_cast<uint16_t>(col));
    }
    col += i - j;
  }

  uint32_t keep = Line.Length();
  while (keep > 0 && (Line.At(static_cast<uint16_t>(keep)) == kBlank || Line.At(static_cast<uint16_t>(keep)) == kTab))
    --keep;
  if (keep < Line.Length())
    LongDelete(Line, static_cast<uint16_t>(keep + 1), static_cast<uint16_t>(Line.Length() - keep));
}

}  // namespace quirn::txtpack
