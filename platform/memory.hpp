#pragma once
// The 1 MiB real-mode address space of the virtual PC.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/far_ptr.hpp"

namespace quirn {

class Memory {
 public:
  static constexpr uint32_t kSize = 1u << 20;

  Memory();

  uint8_t Read8(FarPtr p) const { return bytes_[p.Linear()]; }
  void Write8(FarPtr p, uint8_t v) {
    const uint32_t a = p.Linear();
    bytes_[a] = v;
    if ((a & 0xF8000u) == 0xB8000u) ++text_buffer_writes_;
  }
  // Bytes written to the colour text buffer (B800:0000-7FFF) so far: a display that is not
  // shown the buffer (the console's) learns from it that the program wrote its screen.
  uint64_t TextBufferWrites() const { return text_buffer_writes_; }
  // Multi-byte accesses are little-endian; each byte's offset wraps within the segment.
  uint16_t Read16(FarPtr p) const;
  uint32_t Read32(FarPtr p) const;
  void Write16(FarPtr p, uint16_t v);
  void Write32(FarPtr p, uint32_t v);

  // Block copies between host buffers and the address space, with offset wrap.
  void ReadBlock(FarPtr p, std::span<uint8_t> out) const;
  void WriteBlock(FarPtr p, std::span<const uint8_t> in);
  void Fill(FarPtr p, uint32_t count, uint8_t value);
  // Copies by 20-bit linear address, across segment boundaries, wrapping at 1 MiB.
  void ReadLinear(uint32_t linear, std::span<uint8_t> out) const;
  void WriteLinear(uint32_t linear, std::span<const uint8_t> in);

  // Interrupt vector table at 0000:0000, four bytes per vector (offset, segment).
  FarPtr Vector(uint8_t n) const { return FarPtr::FromPacked(Read32(FarPtr{0, static_cast<uint16_t>(n * 4u)})); }
  void SetVector(uint8_t n, FarPtr target) { Write32(FarPtr{0, static_cast<uint16_t>(n * 4u)}, target.Packed()); }

  // Raw view for devices that scan memory (the text-mode renderer) and for tests.
  std::span<const uint8_t> Raw() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t text_buffer_writes_ = 0;
};

}  // namespace quirn
