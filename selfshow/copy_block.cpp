/*
 * Copies in pieces through one heap buffer, stopping at the first I/O error, early end of the
 * source or short write.
 */
#include <algorithm>

#include "platform/machine.hpp"
#include "selfshow/selfshow.hpp"

namespace quirn::selfshow {

namespace {
constexpr uint32_t kMaxBuffer = 65535;
constexpr uint32_t kShortMemoryReserve = 10;
}  // namespace

bool CopyBlock(Machine& m, BinaryFile& source, BinaryFile& dest, uint32_t count) {
  Runtime& rt = m.runtime;
  const uint32_t wanted = std::min(count, kMaxBuffer);
  const uint32_t largest = rt.heap().MaxAvail();
  // With 40,000 bytes free, a count of 100,000 gets a buffer of 39,990.
  const uint32_t size =
      largest > wanted ? wanted : (largest > kShortMemoryReserve ? largest - kShortMemoryReserve : 0);
  auto* buffer = static_cast<uint8_t*>(rt.GetMem(size));
  bool copied = true;
  for (uint32_t remaining = count; remaining > 0 && copied;) {
    uint32_t got = 0, put = 0;
    source.BlockRead(buffer, std::min(size, remaining), &got);
    // A read of 0 bytes must fail the copy: `remaining` would never shrink and the loop never end.
    copied = rt.IOResult() == 0 && got > 0;
    if (!copied) break;
    dest.BlockWrite(buffer, got, &put);
    copied = rt.IOResult() == 0 && put == got;
    remaining -= got;
  }
  rt.FreeMem(buffer, size);
  return copied;
}

}  // namespace quirn::selfshow
