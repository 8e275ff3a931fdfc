#pragma once
// Interrupt handlers as host callbacks. A vector that points into the callback segment names a
// C++ handler; calling the interrupt runs it with the caller's registers.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/memory.hpp"
#include "platform/registers.hpp"

namespace quirn {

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
