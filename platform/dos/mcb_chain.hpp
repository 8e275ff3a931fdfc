#pragma once
// Conventional memory as DOS manages it: a chain of memory control blocks in the 1 MiB space.
//
// Every block is preceded by its MCB, one paragraph:
//   byte 0     type: "M" (4Dh) more blocks follow, "Z" (5Ah) the last block
//   word 1     owner: 0 free, else the segment of the owning PSP (8 = DOS itself)
//   word 3     size of the block in paragraphs, without the MCB
//   bytes 8-15 the owning program's name (file name without extension), for PSP blocks
// The next MCB follows the block directly. Free neighbours are merged when a search or a
// resize passes them, not when a block is freed, as DOS does.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/memory.hpp"

namespace quirn::dos {

struct McbInfo {
  uint16_t segment;  // of the MCB; the block begins one paragraph later
  char type;
  uint16_t owner;
  uint16_t size;
};

class McbChain {
 public:
  static constexpr uint16_t kFree = 0;
  static constexpr uint16_t kDosOwner = 8;

  McbChain(Memory& mem, uint16_t first_mcb) : mem_(mem), first_(first_mcb) {}

  // Lays out one free "Z" block from `first_mcb` up to the paragraph `end` (exclusive).
  static void Format(Memory& mem, uint16_t first_mcb, uint16_t end);
  static void WriteMcb(Memory& mem, uint16_t seg, char type, uint16_t owner, uint16_t size);
  static void WriteName(Memory& mem, uint16_t mcb, std::string_view name);

  uint16_t first() const { return first_; }

  // DOS function 48h, first fit: the segment of the new block (after its MCB); 8 with the
  // largest free block in `largest` when none is big enough, 7 when the chain is damaged.
  uint16_t Allocate(uint16_t paragraphs, uint16_t owner, uint16_t& segment, uint16_t& largest);
  // Like Allocate, but takes the largest free block whole (as EXEC does for a program).
  uint16_t AllocateLargest(uint16_t owner, uint16_t& segment, uint16_t& size);
  // 49h: 9 when `segment` is not the block of an MCB of this chain.
  uint16_t Free(uint16_t segment);
  // 4Ah: shrinks or grows the block in place; on failure 8 and the largest size possible.
  uint16_t Resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest);
  // Frees every block of `owner`.
  void FreeOwnedBy(uint16_t owner);
  // The blocks in chain order; 7 when a type byte is wrong or the chain runs past 1 MiB.
  uint16_t Walk(std::vector<McbInfo>& blocks) const;
  // The largest block a call of Allocate could get now (free neighbours counted together).
  uint16_t LargestFree() const;

 private:
  McbInfo Read(uint16_t seg) const;
  // Merges the free blocks that directly follow the free or owned block at `seg`.
  void MergeFollowing(uint16_t seg);
  bool IsMcb(uint16_t seg) const;

  Memory& mem_;
  uint16_t first_;
};

}  // namespace quirn::dos
