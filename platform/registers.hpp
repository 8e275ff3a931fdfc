#pragma once
// The registers a software interrupt or a called routine takes and gives back. Freestanding, so
// that the DOS build of the viewer shares it.
#include <cstdint>

namespace quirn {

// The registers a software interrupt passes and returns. Carry is the DOS/BIOS error flag.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0;
  uint16_t ds = 0, es = 0;
  bool carry = false;
  bool zero = false;

  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  uint8_t al() const { return static_cast<uint8_t>(ax); }
  void set_ah(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
  void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
};

}  // namespace quirn
