#pragma once
// The programmable interval timer (8253/8254), its channels counting the 1.193182 MHz input
// clock as the machine clock gives it.
//
//   40h-42h r/w  counter of channel 0-2 (low/high byte as the access mode says)
//   43h write    control word: bits 7-6 channel, bits 5-4 access (00 latch the count, 01 low
//                byte, 10 high byte, 11 low then high), bits 3-1 mode, bit 0 BCD (ignored)
//
// Channel 0 (mode 3, reload 65536 from the BIOS) drives IRQ 0: one request per period, about
// 18.2065 a second. Channel 2 with port 61h drives the speaker. In mode 3 the count goes down
// by two per input clock and runs through the reload twice per period, as on the chip.
#include <cstdint>
#include <functional>

namespace quirn {

class Clock;
class PortBus;

class Pit {
 public:
  Pit(PortBus& ports, const Clock& clock);

  // Periods channel 0 has completed since the machine started; each one is an IRQ 0 request.
  uint64_t Channel0Periods() const;
  // The machine time (microseconds) at which channel 0 completes its next period.
  uint64_t NextChannel0PeriodMicros() const;
  // The count a latch command would catch now.
  uint16_t Count(int channel) const;
  // Channel 2: its frequency and its output line.
  double Channel2Hz() const;
  bool Channel2Output() const;
  // Called when channel 2 is reprogrammed (the speaker's tone may change).
  std::function<void()> on_channel2_change;

 private:
  struct Channel {
    uint8_t mode = 3;
    uint8_t access = 3;
    uint32_t reload = 65536;
    uint64_t epoch = 0;          // input clock at which the reload was loaded
    uint64_t periods_before = 0;  // periods completed under earlier reloads
    bool latched = false;
    uint16_t latch = 0;
    bool read_high = false;   // the next read of a low/high pair gives the high byte
    bool write_high = false;  // the next write of a low/high pair is the high byte
    uint8_t low_written = 0;
  };

  uint64_t Now() const;
  uint64_t Periods(const Channel& c, uint64_t now) const;
  uint16_t CountAt(const Channel& c, uint64_t now) const;
  void WriteControl(uint8_t v);
  void WriteCounter(int n, uint8_t v);
  uint8_t ReadCounter(int n);
  void Reload(int n, uint32_t value);

  const Clock& clock_;
  Channel channels_[3];
};

}  // namespace quirn
