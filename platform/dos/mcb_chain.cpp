/*
 * Allocates, resizes and frees DOS memory by editing the control blocks inside emulated memory, so
 * a program that reads or patches the chain sees and affects the same data. No copy of the chain
 * is kept between calls: lookups walk it afresh from the first block. Freeing only clears the
 * owner, and the next allocation or resize that passes joins the free neighbours. Sizes count
 * paragraphs without the control block, so the next one lies size + 1 further on.
 */
#include "platform/dos/mcb_chain.hpp"

#include <algorithm>

#include "platform/dos/dos_errors.hpp"

namespace quirn::dos {

namespace {
constexpr uint32_t kParagraphsIn1MiB = 0x10000;
}

void McbChain::WriteMcb(Memory& mem, uint16_t seg, char type, uint16_t owner, uint16_t size) {
  const FarPtr p{seg, 0};
  mem.Write8(p, static_cast<uint8_t>(type));
  mem.Write16(p + 1, owner);
  mem.Write16(p + 3, size);
}

void McbChain::WriteName(Memory& mem, uint16_t mcb, std::string_view name) {
  // Fills all 8 bytes: a longer name is cut, a shorter one padded with zeros, so no old name shows
  // through.
  for (uint16_t i = 0; i < 8; ++i)
    mem.Write8(FarPtr{mcb, static_cast<uint16_t>(8 + i)}, i < name.size() ? static_cast<uint8_t>(name[i]) : uint8_t{0});
}

void McbChain::Format(Memory& mem, uint16_t first_mcb, uint16_t end) {
  // One paragraph goes to the MCB itself: from 0200h to A000h the block has 9DFFh paragraphs.
  WriteMcb(mem, first_mcb, 'Z', kFree, static_cast<uint16_t>(end - first_mcb - 1));
  WriteName(mem, first_mcb, "");
}

McbInfo McbChain::Read(uint16_t seg) const {
  const FarPtr p{seg, 0};
  return McbInfo{seg, static_cast<char>(mem_.Read8(p)), mem_.Read16(p + 1), mem_.Read16(p + 3)};
}

uint16_t McbChain::Walk(std::vector<McbInfo>& blocks) const {
  blocks.clear();
  uint32_t seg = first_;
  for (;;) {
    // `seg` has 32 bits so that a bad size runs past the limit instead of wrapping round; each
    // step advances by at least one paragraph, so the walk ends.
    if (seg >= kParagraphsIn1MiB) return kArenaTrashed;
    const McbInfo b = Read(static_cast<uint16_t>(seg));
    if (b.type != 'M' && b.type != 'Z') return kArenaTrashed;
    blocks.push_back(b);
    if (b.type == 'Z') return kOk;
    seg += uint32_t{b.size} + 1;
  }
}

bool McbChain::IsMcb(uint16_t seg) const {
  std::vector<McbInfo> blocks;
  // The result is ignored on purpose of the search: blocks ahead of any damage are still in the
  // list and can be matched.
  Walk(blocks);
  return std::any_of(blocks.begin(), blocks.end(), [&](const McbInfo& b) { return b.segment == seg; });
}

void McbChain::MergeFollowing(uint16_t seg) {
  for (;;) {
    const McbInfo b = Read(seg);
    if (b.type != 'M') return;
    const uint32_t next_seg = uint32_t{seg} + b.size + 1;
    if (next_seg >= kParagraphsIn1MiB) return;
    const McbInfo next = Read(static_cast<uint16_t>(next_seg));
    if (next.owner != kFree || (next.type != 'M' && next.type != 'Z')) return;
    // The absorbed MCB becomes usable space, so blocks of 10 and 5 paragraphs make 16. Taking over
    // the neighbour's type passes on the "Z" when it was the last.
    WriteMcb(mem_, seg, next.type, b.owner, static_cast<uint16_t>(b.size + next.size + 1));
  }
}

uint16_t McbChain::Allocate(uint16_t paragraphs, uint16_t owner, uint16_t& segment, uint16_t& largest) {
  largest = 0;
  std::vector<McbInfo> blocks;
  // The whole chain is checked first, so the loop below can follow sizes without testing types or
  // the 1 MiB limit again.
  if (const uint16_t err = Walk(blocks)) return err;
  uint32_t seg = first_;
  for (;;) {
    McbInfo b = Read(static_cast<uint16_t>(seg));
    if (b.owner == kFree) {
      MergeFollowing(b.segment);
      b = Read(b.segment);
      if (b.size >= paragraphs) {
        if (b.size > paragraphs) {
          // Taking 40 of 100 paragraphs puts a new MCB 41 paragraphs on, with 59 left for its
          // block. The remainder inherits the type, so the end of the chain stays marked; one
          // spare paragraph gives a free block of size 0.
          const auto rest = static_cast<uint16_t>(b.segment + paragraphs + 1);
          WriteMcb(mem_, rest, b.type, kFree, static_cast<uint16_t>(b.size - paragraphs - 1));
          WriteName(mem_, rest, "");
          WriteMcb(mem_, b.segment, 'M', owner, paragraphs);
        } else {
          WriteMcb(mem_, b.segment, b.type, owner, paragraphs);
        }
        WriteName(mem_, b.segment, "");
        segment = static_cast<uint16_t>(b.segment + 1);
        return kOk;
      }
      largest = std::max(largest, b.size);
    }
    if (b.type == 'Z') return kInsufficientMemory;
    seg += uint32_t{b.size} + 1;
  }
}

uint16_t McbChain::AllocateLargest(uint16_t owner, uint16_t& segment, uint16_t& size) {
  uint16_t largest = LargestFree();
  if (largest == 0) return kInsufficientMemory;
  size = largest;
  return Allocate(largest, owner, segment, largest);
}

uint16_t McbChain::LargestFree() const {
  std::vector<McbInfo> blocks;
  if (Walk(blocks)) return 0;
  uint16_t largest = 0;
  uint32_t run = 0;
  bool in_run = false;
  for (const McbInfo& b : blocks) {
    if (b.owner != kFree) {
      in_run = false;
      continue;
    }
    // Counts what merging would give without writing to memory: each further free neighbour adds
    // its size and its MCB.
    run = in_run ? run + 1 + b.size : b.size;
    in_run = true;
    largest = static_cast<uint16_t>(std::max<uint32_t>(largest, std::min<uint32_t>(run, 0xFFFF)));
  }
  return largest;
}

uint16_t McbChain::Free(uint16_t segment) {
  const auto mcb = static_cast<uint16_t>(segment - 1);
  if (!IsMcb(mcb)) return kInvalidBlock;
  const McbInfo b = Read(mcb);
  WriteMcb(mem_, mcb, b.type, kFree, b.size);
  return kOk;
}

uint16_t McbChain::Resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest) {
  largest = 0;
  const auto mcb = static_cast<uint16_t>(segment - 1);
  if (!IsMcb(mcb)) return kInvalidBlock;
  // Merging before the comparison lets the block grow into free space behind it; whatever exceeds
  // the request is split off again below.
  MergeFollowing(mcb);
  const McbInfo b = Read(mcb);
  if (paragraphs > b.size) {
    largest = b.size;
    return kInsufficientMemory;
  }
  if (paragraphs < b.size) {
    const auto rest = static_cast<uint16_t>(mcb + paragraphs + 1);
    WriteMcb(mem_, rest, b.type, kFree, static_cast<uint16_t>(b.size - paragraphs - 1));
    WriteName(mem_, rest, "");
    WriteMcb(mem_, mcb, 'M', b.owner, paragraphs);
    MergeFollowing(rest);
  }
  return kOk;
}

void McbChain::FreeOwnedBy(uint16_t owner) {
  std::vector<McbInfo> blocks;
  Walk(blocks);
  // Only owners change here, so the segments and sizes in the list stay valid throughout the loop.
  for (const McbInfo& b : blocks)
    if (b.owner == owner) WriteMcb(mem_, b.segment, b.type, kFree, b.size);
}

}  // namespace quirn::dos
