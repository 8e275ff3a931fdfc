/*
 * Cuts the command tail in the PSP into words at spaces and tabs. WordStart finds the offset of a
 * word, from which TailWord copies up to the next blank and TailFrom up to the end of the tail.
 */
#include "tests/dos/tools/command_tail.hpp"

#include "real_pc/dos_runtime.hpp"
#include "real_pc/far_memory.hpp"

namespace quirn::dostest {

namespace {

uint8_t TailByte(uint16_t i) { return real_pc::FarRead8(real_pc::PspSegment(), static_cast<uint16_t>(0x81 + i)); }
uint8_t TailLength() { return real_pc::FarRead8(real_pc::PspSegment(), 0x80); }

// Where the `index`-th word starts, or -1.
int WordStart(int index) {
  const uint8_t length = TailLength();
  uint16_t i = 0;
  for (int w = 0;; ++w) {
    while (i < length && (TailByte(i) == ' ' || TailByte(i) == '\t')) ++i;
    if (i >= length) return -1;
    // With the tail " 64 PROG", index 1 gives 4; blanks at the end do not count as a further word.
    if (w == index) return i;
    while (i < length && TailByte(i) != ' ' && TailByte(i) != '\t') ++i;
  }
}

}  // namespace

bool TailWord(int index, char* out, uint16_t size) {
  const int start = WordStart(index);
  if (start < 0) return false;
  uint16_t n = 0;
  // n + 1 < size keeps room for the null, so `size` must be at least 1. A longer word is cut and
  // still returns true.
  for (auto i = static_cast<uint16_t>(start); i < TailLength() && TailByte(i) != ' ' && TailByte(i) != '\t' && n + 1 < size; ++i)
    out[n++] = static_cast<char>(TailByte(i));
  out[n] = 0;
  return true;
}

bool TailFrom(int index, char* out, uint16_t size) {
  const int start = WordStart(index);
  if (start < 0) return false;
  uint16_t n = 0;
  for (auto i = static_cast<uint16_t>(start); i < TailLength() && n + 1 < size; ++i) out[n++] = static_cast<char>(TailByte(i));
  out[n] = 0;
  return true;
}

}  // namespace quirn::dostest
