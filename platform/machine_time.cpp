// The machine's time loop: devices brought up to the clock at each interrupt point, pending
// hardware interrupts delivered through the vector table, waits and idling.
#include <algorithm>
#include <cstdio>

#include "platform/machine.hpp"
#include "platform/machine_devices.hpp"

namespace quirn {

namespace {
constexpr uint64_t kLongestHalt = 1000;

// Restores the interrupt flag and the running mark when a routine returns or the program
// ends from inside it.
constexpr uint16_t kMouseRunning = 0x100;

struct RoutineScope {
  bool& flag;
  uint16_t& running;
  uint16_t bit;
  RoutineScope(bool& f, uint16_t& r, uint16_t b) : flag(f), running(r), bit(b) {
    flag = false;
    running |= bit;
  }
  ~RoutineScope() {
    flag = true;
    running &= static_cast<uint16_t>(~bit);
  }
};
}  // namespace

void Machine::LeaveRoutinesSince(uint16_t running_before) {
  if (irq_running_ == running_before) return;
  // Scopes nest and never share a bit: those left set the flag back and clear their bits.
  interrupts_enabled_ = true;
  irq_running_ = running_before;
}

void Machine::InterruptPoint(uint32_t virtual_micros, bool waiting) {
  if (clock->IsVirtual()) clock->Wait(virtual_micros);
  ServiceDevices(clock->NowMicros(), waiting);
  if (interrupts_enabled_) DeliverInterrupts();
}

void Machine::ServiceDevices(uint64_t now, bool waiting) {
  if (!input_.empty() && input_.begin()->first <= now) RunInput(now);
  if (!script_path_.empty() && input_.empty() && now >= next_script_check_) CheckScriptEnd(now);
  keyboard.Advance(now);
  keyboard_controller.Service();
  if (pit.Channel0Periods() > timer_requests_) pic.Raise(0);
  ServiceDisplay(now, waiting);
}

void Machine::DeliverInterrupts() {
  while (interrupts_enabled_) {
    const int irq = pic.NextRequest();
    if (irq >= 0 && !(irq_running_ & (1u << irq))) {
      const uint8_t vector = pic.Acknowledge(irq);
      if (irq == 0) ++timer_requests_;
      RunHardwareInterrupt(irq, vector);
    } else if (mouse.HasPendingEvent() && !(irq_running_ & kMouseRunning)) {
      RoutineScope scope(interrupts_enabled_, irq_running_, kMouseRunning);
      mouse.DeliverEvent();
    } else {
      return;
    }
    ServiceDevices(clock->NowMicros());
  }
}

void Machine::RunHardwareInterrupt(int irq, uint8_t vector) {
  bool handled;
  {
    RoutineScope scope(interrupts_enabled_, irq_running_, static_cast<uint16_t>(1u << irq));
    Registers r;
    handled = callbacks.Invoke(memory.Vector(vector), *this, r);
  }
  // A vector that names no routine acts as a bare IRET; nothing would ever end the IRQ.
  if (!handled) pic.EndOfInterrupt(irq);
}

uint64_t Machine::NextDeviceEvent(uint64_t now) const {
  if (keyboard_controller.HasWork() || mouse.HasPendingEvent()) return now;
  uint64_t next = std::min({now + kLongestHalt, keyboard.NextRepeat(), pit.NextChannel0PeriodMicros()});
  if (!input_.empty()) next = std::min(next, input_.begin()->first);
  if (display_shows_) next = std::min({next, next_present_, next_poll_});
  return std::max(next, now + 1);
}

void Machine::Idle() {
  clock->Wait(clock->IsVirtual() ? kIdleMicros : kRealIdleMicros);
  ServiceDevices(clock->NowMicros(), true);
  if (interrupts_enabled_) DeliverInterrupts();
}

void Machine::WaitForInterrupt() {
  const uint64_t now = clock->NowMicros();
  const uint64_t until = NextDeviceEvent(now);
  if (until > now) clock->Wait(until - now);
  ServiceDevices(clock->NowMicros(), true);
  if (interrupts_enabled_) DeliverInterrupts();
}

void Machine::WaitMicros(uint64_t micros) {
  const uint64_t end = clock->NowMicros() + micros;
  for (uint64_t now = clock->NowMicros(); now < end; now = clock->NowMicros()) {
    clock->Wait(std::min<uint64_t>(end - now, kLongestHalt));
    ServiceDevices(clock->NowMicros(), true);
    if (interrupts_enabled_) DeliverInterrupts();
  }
}

bool Machine::Start() {
  // A faulty script stops the start before a window opens.
  if (start_error_.empty()) OpenDisplay();
  if (!start_error_.empty()) {
    std::fprintf(stderr, "%s\n", start_error_.c_str());
    return false;
  }
  ServiceDevices(clock->NowMicros());
  if (interrupts_enabled_) DeliverInterrupts();
  return true;
}

}  // namespace quirn
