#pragma once
// The real-mode address: a segment and an offset. Freestanding, so that the DOS build of the
// viewer shares it.
#include <cstdint>

namespace quirn {

// A segment:offset address. Arithmetic on the offset wraps at 64 KiB, as on an 8086.
struct FarPtr {
  uint16_t seg = 0;
  uint16_t off = 0;

  // 20-bit linear address; beyond 1 MiB it wraps to 0 (A20 off).
  constexpr uint32_t Linear() const { return ((uint32_t{seg} << 4) + off) & 0xFFFFFu; }
  constexpr FarPtr operator+(uint16_t delta) const {
    return FarPtr{seg, static_cast<uint16_t>(off + delta)};
  }
  constexpr bool operator==(const FarPtr&) const = default;
  // The 32-bit form stored in interrupt vectors and far pointer variables: offset low, segment high.
  constexpr uint32_t Packed() const { return (uint32_t{seg} << 16) | off; }
  static constexpr FarPtr FromPacked(uint32_t v) {
    return FarPtr{static_cast<uint16_t>(v >> 16), static_cast<uint16_t>(v & 0xFFFFu)};
  }
};

}  // namespace quirn
