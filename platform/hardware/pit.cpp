/*
 * Works out counts, completed periods and output levels from the clock on demand, so nothing ticks
 * in the background. Each channel remembers the input clock of its last load and its reload value,
 * and the rest follows from the clocks elapsed since. Control words and completed counter writes
 * first bank the periods finished so far and then restart the channel's epoch, which keeps the
 * running period total from falling back.
 */
#include "platform/hardware/pit.hpp"

#include "platform/clock.hpp"
#include "platform/ports.hpp"

namespace quirn {

Pit::Pit(PortBus& ports, const Clock& clock) : clock_(clock) {
  channels_[1].mode = 2;
  channels_[1].reload = 18;  // memory refresh
  for (int n = 0; n < 3; ++n) {
    const auto port = static_cast<uint16_t>(0x40 + n);
    // The handlers capture this, so the object must stay at its address for as long as the bus may
    // call them.
    ports.OnRead(port, [this, n] { return ReadCounter(n); });
    ports.OnWrite(port, [this, n](uint8_t v) { WriteCounter(n, v); });
  }
  ports.OnWrite(0x43, [this](uint8_t v) { WriteControl(v); });
}

uint64_t Pit::Now() const { return clock_.PitClocks(); }

uint64_t Pit::Periods(const Channel& c, uint64_t now) const {
  const uint64_t elapsed = now - c.epoch;
  if (c.mode == 2 || c.mode == 3) return c.periods_before + elapsed / c.reload;
  return c.periods_before + (elapsed >= c.reload ? 1 : 0);  // one terminal count
}

uint16_t Pit::CountAt(const Channel& c, uint64_t now) const {
  const uint64_t elapsed = now - c.epoch;
  switch (c.mode) {
    case 2:
      // A full count of 65536 becomes 0 in 16 bits, so a read right after such a reload gives 0.
      return static_cast<uint16_t>(c.reload - elapsed % c.reload);
    case 3: {
      // At least 1, since a reload of 1 would otherwise make the modulo below divide by zero. With
      // reload 65536 and 32769 clocks elapsed, the remainder is 1 and the count 65534.
      const uint64_t half = c.reload / 2 ? c.reload / 2 : 1;
      return static_cast<uint16_t>(c.reload - 2 * ((elapsed % c.reload) % half));
    }
    default:
      // The count runs on through zero and wraps: reload 100 after 101 clocks gives 65535.
      return static_cast<uint16_t>(c.reload - elapsed);
  }
}

uint64_t Pit::Channel0Periods() const { return Periods(channels_[0], Now()); }

// A one-shot mode that has already reached its terminal count has no further period, which
// UINT64_MAX reports.
uint64_t Pit::NextChannel0PeriodMicros() const {
  const Channel& c = channels_[0];
  const uint64_t elapsed = Now() - c.epoch;
  uint64_t target;
  if (c.mode == 2 || c.mode == 3)
    target = c.epoch + (elapsed / c.reload + 1) * c.reload;
  else if (elapsed < c.reload)
    target = c.epoch + c.reload;
  else
    return UINT64_MAX;
  // The conversion truncates and can land just before the target, so the loop steps up until the
  // clock's own conversion reaches it.
  auto micros = static_cast<uint64_t>(static_cast<double>(target) * 1e6 / Clock::kPitHz);
  while (Clock::PitClocksAt(micros) < target) ++micros;
  return micros;
}

uint16_t Pit::Count(int channel) const { return CountAt(channels_[channel], Now()); }

double Pit::Channel2Hz() const { return Clock::kPitHz / channels_[2].reload; }

bool Pit::Channel2Output() const {
  const Channel& c = channels_[2];
  const uint64_t phase = (Now() - c.epoch) % c.reload;
  // In mode 3 an odd reload gives the extra clock to the high half: reload 5 is high for 3 clocks
  // and low for 2.
  return c.mode == 3 ? phase < (c.reload + 1) / 2 : phase != c.reload - 1;
}

void Pit::WriteControl(uint8_t v) {
  const int n = v >> 6;
  if (n == 3) return;  // read-back command of the 8254: not used by PC software here
  Channel& c = channels_[n];
  const uint8_t access = (v >> 4) & 3;
  if (access == 0) {
    // A second latch command before the first value is read out changes nothing.
    if (!c.latched) {
      c.latched = true;
      c.latch = CountAt(c, Now());
      c.read_high = false;
    }
    return;
  }
  const uint64_t now = Now();
  // Must run before the mode changes, because the elapsed clocks belong to the old mode.
  c.periods_before = Periods(c, now);
  c.epoch = now;
  c.access = access;
  uint8_t mode = (v >> 1) & 7;
  if (mode >= 6) mode -= 4;  // 6 and 7 are aliases of 2 and 3
  c.mode = mode;
  c.latched = false;
  c.read_high = false;
  c.write_high = false;
}

void Pit::WriteCounter(int n, uint8_t v) {
  Channel& c = channels_[n];
  switch (c.access) {
    case 1:
      Reload(n, v);
      break;
    case 2:
      Reload(n, uint32_t{v} << 8);
      break;
    default:
      // The low byte is only held here; the channel keeps counting with its old reload until the
      // high byte arrives.
      if (!c.write_high) {
        c.low_written = v;
        c.write_high = true;
      } else {
        c.write_high = false;
        Reload(n, (uint32_t{v} << 8) | c.low_written);
      }
  }
}

void Pit::Reload(int n, uint32_t value) {
  Channel& c = channels_[n];
  const uint64_t now = Now();
  c.periods_before = Periods(c, now);
  c.epoch = now;
  // Zero stands for 65536, which also keeps the divisions by reload valid.
  c.reload = value == 0 ? 65536 : value;
  if (n == 2 && on_channel2_change) on_channel2_change();
}

uint8_t Pit::ReadCounter(int n) {
  Channel& c = channels_[n];
  const uint16_t value = c.latched ? c.latch : CountAt(c, Now());
  uint8_t out;
  bool done = true;
  switch (c.access) {
    case 1:
      out = static_cast<uint8_t>(value);
      break;
    case 2:
      out = static_cast<uint8_t>(value >> 8);
      break;
    default:
      out = c.read_high ? static_cast<uint8_t>(value >> 8) : static_cast<uint8_t>(value);
      done = c.read_high;
      c.read_high = !c.read_high;
  }
  // In low/high access the latch is released only after the high byte, so both halves come from
  // one count.
  if (done) c.latched = false;
  return out;
}

}  // namespace quirn
