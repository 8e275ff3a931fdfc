#include "switch/handle_table.hpp"

#include "platform/machine.hpp"
#include "switch/service_calls.hpp"
#include "switch/image_layout.hpp"

namespace quirn::switcher {

void PutBackHandles(Machine& m, uint16_t psp) {
  Memory& mem = m.memory;
  const FarPtr area{psp, 0};
  for (uint16_t n = 0; n < 3; ++n) {
    const uint16_t slot = mem.Read16(area + static_cast<uint16_t>(layout::kSavedDuplicates + 2 * n));
    // FFFFh marks a standard handle that has no duplicate to put back.
    if (slot == 0xFFFF) continue;
    Registers r;
    r.ax = 0x4600;
    r.bx = slot;
    r.cx = n;
    Int21(m, r);
  }
  // The table is restored without them, so left open they would keep their system files.
  for (uint16_t h = 5; h <= 10; ++h) {
    // FFh marks a free table entry, so there is nothing to close.
    if (mem.Read8(area + static_cast<uint16_t>(layout::kHandleTable + h)) == 0xFF) continue;
    Registers r;
    r.ax = 0x3E00;
    r.bx = h;
    Int21(m, r);
  }
  // Twenty entries are the size of the handle table inside a PSP.
  for (uint16_t i = 0; i < 20; ++i)
    mem.Write8(area + static_cast<uint16_t>(layout::kHandleTable + i),
               mem.Read8(area + static_cast<uint16_t>(layout::kSavedHandleTable + i)));
  mem.Write16(area + layout::kHandleCount, mem.Read16(area + layout::kSavedHandleCount));
  mem.Write32(area + layout::kHandlePointer, mem.Read32(area + layout::kSavedHandlePointer));
}

}  // namespace quirn::switcher
