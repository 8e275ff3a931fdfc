#include "switch/write_swap_image.hpp"

#include <array>

#include "platform/machine.hpp"
#include "switch/image_layout.hpp"
#include "switch/swap_records.hpp"
#include "switch/prepare_swap.hpp"
#include "switch/swap_stream.hpp"
#include "switch/switcher.hpp"

namespace quirn::switcher {

void SetOwnDescriptor(Switcher& s, BlockDescriptor d) {
  Memory& mem = s.m.memory;
  const auto own = static_cast<uint16_t>(s.dos.psp() - 1);
  const uint16_t size = Mcb{mem, own}.Size();
  const uint16_t others = mem.Read16(s.dos.At(layout::kSwapControlData + layout::swapctl::kOtherCount));
  d.Set(own, size, layout::kOwnStartOffset, static_cast<uint16_t>(size - layout::kResidentParagraphs), others);
}

uint16_t WriteSwapImage(Switcher& s) {
  Memory& mem = s.m.memory;
  SwapControl ctl{mem, s.dos.At(layout::kSwapControlData)};
  BlockDescriptor current{mem, s.dos.At(layout::kCurrentDescriptorData)};
  BlockDescriptor next{mem, s.dos.At(layout::kNextDescriptorData)};
  SetOwnDescriptor(s, current);
  SwapStream stream(s.m, ctl, s.dos.At(layout::kMoveRecordData));

  uint16_t search = ctl.Word(layout::swapctl::kFirstOther);
  for (;;) {
    const uint16_t following = current.Following();
    if (following > 0) {
      // The next other block, from the first one the survey found, later from behind the last.
      for (;;) {
        if (search != 0 && IsOtherBlock(s, search)) break;
        // Type 'M' means another block follows; without it the chain has ended before all counted
        // blocks were found.
        if (search == 0 || Mcb{mem, search}.Type() != 'M') {
          ReleaseStorage(s);
          return 0x0501;
        }
        search = Mcb{mem, search}.Next();
      }
      const uint16_t size = Mcb{mem, search}.Size();
      // One paragraph more than the size, since the block's header is saved with it.
      next.Set(search, size, 0, static_cast<uint16_t>(size + 1), static_cast<uint16_t>(following - 1));
    }
    bool ok = stream.Transfer(uint32_t{current.StartParagraph()} << 4, current.SavedParagraphs(), true);
    if (ok && following > 0) ok = stream.Transfer(next.at.Linear(), 1, true);
    if (!ok) {
      ReleaseStorage(s);
      return 0x0502;
    }
    if (following == 0) break;
    std::array<uint8_t, layout::desc::kBytes> record;
    mem.ReadBlock(next.at, record);
    mem.WriteBlock(current.at, record);
    // Steps past the block just described, or the search would find it again.
    search = Mcb{mem, search}.Next();
  }
  if (!stream.FinishWriting()) {
    ReleaseStorage(s);
    return 0x0502;
  }
  return 0;
}

}  // namespace quirn::switcher
