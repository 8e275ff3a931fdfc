#pragma once
// The swap control record and the block descriptor, read and written where they lie in DOS
// memory (the switcher's data, or their copies in the resident area).
#include <cstdint>

#include "platform/memory.hpp"
#include "switch/image_layout.hpp"

namespace quirn::switcher {

enum SwapKind : uint8_t { kSwapEms = 1, kSwapXms = 2, kSwapFile = 4, kSwapNone = 0xFF, kSwapLayout = 0xFE };

struct SwapControl {
  Memory& mem;
  FarPtr at;

  uint16_t Word(uint16_t field) const { return mem.Read16(at + field); }
  void SetWord(uint16_t field, uint16_t v) { mem.Write16(at + field, v); }
  FarPtr XmsEntry() const { return FarPtr::FromPacked(mem.Read32(at + layout::swapctl::kXmsEntry)); }
  void SetXmsEntry(FarPtr p) { mem.Write32(at + layout::swapctl::kXmsEntry, p.Packed()); }
  uint8_t Kind() const { return mem.Read8(at + layout::swapctl::kKind); }
  void SetKind(uint8_t k) { mem.Write8(at + layout::swapctl::kKind, k); }
  FarPtr FileName() const { return at + layout::swapctl::kFileName; }
};

struct BlockDescriptor {
  Memory& mem;
  FarPtr at;

  uint16_t Mcb() const { return mem.Read16(at + layout::desc::kMcb); }
  uint16_t Size() const { return mem.Read16(at + layout::desc::kSize); }
  uint16_t StartOffset() const { return mem.Read16(at + layout::desc::kStartOffset); }
  uint16_t SavedParagraphs() const { return mem.Read16(at + layout::desc::kSavedParagraphs); }
  uint16_t Following() const { return mem.Read16(at + layout::desc::kFollowing); }
  void Set(uint16_t mcb, uint16_t size, uint16_t start, uint16_t saved, uint16_t following) {
    mem.Fill(at, layout::desc::kBytes, 0);
    mem.Write16(at + layout::desc::kMcb, mcb);
    mem.Write16(at + layout::desc::kSize, size);
    mem.Write16(at + layout::desc::kStartOffset, start);
    mem.Write16(at + layout::desc::kSavedParagraphs, saved);
    mem.Write16(at + layout::desc::kFollowing, following);
  }
  // The first paragraph of the saved contents.
  uint16_t StartParagraph() const { return static_cast<uint16_t>(Mcb() + StartOffset() / 16); }
};

// A memory control block header.
struct Mcb {
  Memory& mem;
  uint16_t seg;

  uint8_t Type() const { return mem.Read8(FarPtr{seg, 0}); }
  uint16_t Owner() const { return mem.Read16(FarPtr{seg, 1}); }
  uint16_t Size() const { return mem.Read16(FarPtr{seg, 3}); }
  void SetType(uint8_t t) { mem.Write8(FarPtr{seg, 0}, t); }
  void SetOwner(uint16_t o) { mem.Write16(FarPtr{seg, 1}, o); }
  void SetSize(uint16_t s) { mem.Write16(FarPtr{seg, 3}, s); }
  uint16_t Next() const { return static_cast<uint16_t>(seg + Size() + 1); }
};

// Copies bytes inside the address space, as a string move does (the ranges do not overlap).
void CopyLinear(Memory& mem, uint32_t from, uint32_t to, uint32_t bytes);

}  // namespace quirn::switcher
