/*
 * Keeps the address space as one flat byte vector and copies words and blocks in and out of it.
 * Far-pointer accesses wrap at the end of the segment, linear ones at 1 MiB. A block that lies in
 * one piece is copied in bulk; otherwise the copy goes byte by byte so that it can wrap.
 */
#include "platform/memory.hpp"

#include <algorithm>

namespace quirn {

Memory::Memory() : bytes_(kSize, 0) {}

uint16_t Memory::Read16(FarPtr p) const {
  return static_cast<uint16_t>(Read8(p) | (Read8(p + 1) << 8));
}

uint32_t Memory::Read32(FarPtr p) const {
  // At offset FFFEh the high word comes from offset 0 of the same segment.
  return uint32_t{Read16(p)} | (uint32_t{Read16(p + 2)} << 16);
}

void Memory::Write16(FarPtr p, uint16_t v) {
  Write8(p, static_cast<uint8_t>(v));
  Write8(p + 1, static_cast<uint8_t>(v >> 8));
}

void Memory::Write32(FarPtr p, uint32_t v) {
  Write16(p, static_cast<uint16_t>(v));
  Write16(p + 2, static_cast<uint16_t>(v >> 16));
}

// Whether `count` bytes from `p` lie in one piece: no offset wrap, not past 1 MiB.
static bool Contiguous(FarPtr p, size_t count) {
  // Linear() is already wrapped, so the last test checks the unwrapped start as well. FFFF:0000
  // with 32 bytes fails the second test, since FFFF0h + 20h passes 100000h.
  return p.off + count <= 0x10000 && p.Linear() + count <= Memory::kSize && ((uint32_t{p.seg} << 4) + p.off) < Memory::kSize;
}

void Memory::ReadBlock(FarPtr p, std::span<uint8_t> out) const {
  if (Contiguous(p, out.size())) {
    std::copy_n(bytes_.begin() + p.Linear(), out.size(), out.begin());
    return;
  }
  for (size_t i = 0; i < out.size(); ++i) out[i] = Read8(p + static_cast<uint16_t>(i));
}

void Memory::WriteBlock(FarPtr p, std::span<const uint8_t> in) {
  if (Contiguous(p, in.size())) {
    std::copy(in.begin(), in.end(), bytes_.begin() + p.Linear());
    return;
  }
  for (size_t i = 0; i < in.size(); ++i) Write8(p + static_cast<uint16_t>(i), in[i]);
}

void Memory::Fill(FarPtr p, uint32_t count, uint8_t value) {
  for (uint32_t i = 0; i < count; ++i) Write8(p + static_cast<uint16_t>(i), value);
}

void Memory::ReadLinear(uint32_t linear, std::span<uint8_t> out) const {
  if (linear + out.size() <= kSize) {
    std::copy_n(bytes_.begin() + linear, out.size(), out.begin());
    return;
  }
  // The mask does the wrap: four bytes from FFFFEh come from FFFFEh, FFFFFh, 0 and 1.
  for (size_t i = 0; i < out.size(); ++i) out[i] = bytes_[(linear + i) & (kSize - 1)];
}

void Memory::WriteLinear(uint32_t linear, std::span<const uint8_t> in) {
  if (linear + in.size() <= kSize) {
    std::copy(in.begin(), in.end(), bytes_.begin() + linear);
    return;
  }
  for (size_t i = 0; i < in.size(); ++i) bytes_[(linear + i) & (kSize - 1)] = in[i];
}

}  // namespace quirn
