#pragma once
// Interrupt handlers as host callbacks. A vector that points into the callback segment names a
// C++ handler; calling the interrupt runs it with the caller's registers.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/memory.hpp"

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

class Machine;
using InterruptHandler = std::function<void(Machine&, Registers&)>;

// Callback addresses live in the BIOS ROM segment; each has its own offset.
class CallbackTable {
 public:
  static constexpr uint16_t kSegment = 0xF000;

  // Returns the far address that now names `handler`.
  FarPtr Register(InterruptHandler handler);
  // Makes `at` name `handler`, for a driver whose entry must lie in its own segment (a
  // device driver found by the name in its header).
  void RegisterAt(FarPtr at, InterruptHandler handler);
  bool IsCallback(FarPtr p) const;
  // Runs the handler at `p`; returns false when `p` names none (a bare IRET).
  bool Invoke(FarPtr p, Machine& m, Registers& r) const;

 private:
  std::vector<InterruptHandler> handlers_;
  std::map<uint32_t, InterruptHandler> placed_;
};

}  // namespace quirn
