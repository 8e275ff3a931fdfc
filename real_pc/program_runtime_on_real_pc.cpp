// The DOS build's run-time (common/program_runtime.hpp) and far blocks (common/far_bytes.hpp):
// the heap is DOS's memory blocks, one block per request, each starting at offset 0 of its
// own segment.
#include "common/far_bytes.hpp"
#include "common/program_runtime.hpp"
#include "real_pc/dos_heap.hpp"
#include "real_pc/dos_runtime.hpp"
#include "real_pc/far_memory.hpp"

namespace quirn {

namespace {

// Splits a run of bytes where either offset wraps at its segment's end.
template <typename Part>
void InParts(uint16_t a, uint16_t b, uint32_t count, Part part) {
  uint32_t done = 0;
  while (done < count) {
    const auto at_a = static_cast<uint16_t>(a + done), at_b = static_cast<uint16_t>(b + done);
    uint32_t n = count - done;
    if (n > 0x10000u - at_a) n = 0x10000u - at_a;
    if (n > 0x10000u - at_b) n = 0x10000u - at_b;
    if (n > 0xFFFF) n = 0xFFFF;
    part(at_a, at_b, done, static_cast<uint16_t>(n));
    done += n;
  }
}

uint16_t Near(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

void CopyToNear(uint8_t* to, FarBytes from, uint32_t count) {
  InParts(Near(to), from.offset(), count, [&](uint16_t, uint16_t at, uint32_t done, uint16_t n) {
    real_pc::FarToNear(to + done, from.segment(), at, n);
  });
}

void CopyFromNear(FarBytes to, const uint8_t* from, uint32_t count) {
  InParts(to.offset(), Near(from), count, [&](uint16_t at, uint16_t, uint32_t done, uint16_t n) {
    real_pc::NearToFar(to.segment(), at, from + done, n);
  });
}

void CopyFar(FarBytes to, FarBytes from, uint32_t count) {
  // Through a small buffer in the data segment: the blocks do not overlap.
  uint8_t buffer[256];
  uint32_t done = 0;
  while (done < count) {
    const uint32_t n = count - done < sizeof buffer ? count - done : sizeof buffer;
    CopyToNear(buffer, from + done, n);
    CopyFromNear(to + done, buffer, n);
    done += n;
  }
}

void FillFar(FarBytes to, uint32_t count, uint8_t value) {
  InParts(to.offset(), to.offset(), count, [&](uint16_t at, uint16_t, uint32_t, uint16_t n) {
    real_pc::FarFill(to.segment(), at, value, n);
  });
}

namespace rt {

FarBytes GetMem(Runtime&, uint32_t size) {
  const uint16_t paragraphs = size == 0 ? 1 : real_pc::ParagraphsFor(size);
  const uint16_t segment = size > 0x10000u ? 0 : real_pc::AllocateParagraphs(paragraphs);
  if (segment == 0) real_pc::RunError(203);
  return FarBytes(segment, 0);
}

void FreeMem(Runtime&, FarBytes block, uint32_t) {
  if (!block.IsNull()) real_pc::FreeBlock(block.segment());
}

// DOS knows only its largest free block; the memory behind the program is one block, so that
// is the free memory too.
uint32_t MaxAvail(Runtime&) { return uint32_t{real_pc::LargestFreeParagraphs()} * 16; }
uint32_t MemAvail(Runtime& r) { return MaxAvail(r); }
uint32_t HeapGranularity(Runtime&) { return 16; }

void RunError(Runtime&, uint16_t code) { real_pc::RunError(static_cast<uint8_t>(code)); }

}  // namespace rt

}  // namespace quirn
