/*
 * Keeps the time of day as a tick count in the BIOS data area, which the tick routine advances and
 * the clock service reads or sets. Both go to memory every time, so a program's own write to the
 * count takes effect at the next tick.
 */
#include "platform/bios/timer_bios.hpp"

#include <ctime>

#include "platform/bios/bios_data_area.hpp"
#include "platform/clock.hpp"
#include "platform/machine.hpp"

namespace quirn::bios {

namespace {

uint32_t TicksOfLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return 0;
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  // The remainder keeps a leap second at the end of the day from giving a count past midnight.
  return static_cast<uint32_t>(seconds * Clock::kBiosTickHz) % kTicksPerDay;
}

void TimerInterrupt(Machine& m, Registers&) {
  uint32_t ticks = m.memory.Read32(bda::At(bda::kTimerTicks)) + 1;
  // Testing with >= also wraps a count that AH=01h, which checks no range, has set too high.
  if (ticks >= kTicksPerDay) {
    ticks = 0;
    m.memory.Write8(bda::At(bda::kMidnightFlag), 1);
  }
  m.memory.Write32(bda::At(bda::kTimerTicks), ticks);
  // The hook gets registers of its own, so its changes don't reach the interrupted program.
  Registers hook;
  m.Interrupt(0x1C, hook);
  m.Out(0x20, 0x20);
}

void TimeOfDayService(Machine& m, Registers& r) {
  switch (r.ah()) {
    case 0x00: {
      const uint32_t ticks = m.memory.Read32(bda::At(bda::kTimerTicks));
      r.cx = static_cast<uint16_t>(ticks >> 16);
      r.dx = static_cast<uint16_t>(ticks);
      r.set_al(m.memory.Read8(bda::At(bda::kMidnightFlag)));
      m.memory.Write8(bda::At(bda::kMidnightFlag), 0);
      break;
    }
    case 0x01:
      m.memory.Write32(bda::At(bda::kTimerTicks), (uint32_t{r.cx} << 16) | r.dx);
      m.memory.Write8(bda::At(bda::kMidnightFlag), 0);
      break;
    default:
      break;
  }
}

}  // namespace

void InstallTimerBios(Machine& m) {
  m.memory.Write32(bda::At(bda::kTimerTicks), m.clock->IsVirtual() ? 0 : TicksOfLocalTime());
  m.memory.Write8(bda::At(bda::kMidnightFlag), 0);
  m.memory.SetVector(0x08, m.callbacks.Register(TimerInterrupt));
  m.memory.SetVector(0x1C, m.callbacks.Register(nullptr));
  m.memory.SetVector(0x1A, m.callbacks.Register(TimeOfDayService));
}

}  // namespace quirn::bios
