#pragma once
// The machine's sense of time: real (host monotonic) or virtual (advances only while waiting).
#include <cstdint>
#include <memory>

namespace quirn {

class Clock {
 public:
  static constexpr double kBiosTickHz = 18.2065;
  static constexpr double kPitHz = 1193182.0;
  static constexpr double kRetraceHz = 70.0;

  virtual ~Clock() = default;
  // Microseconds since the machine started.
  virtual uint64_t NowMicros() const = 0;
  // Lets `micros` pass: sleeps on the real clock, advances the virtual one.
  virtual void Wait(uint64_t micros) = 0;
  virtual bool IsVirtual() const = 0;

  // BIOS timer ticks since start (the 0040:006C counter), 18.2065 per second.
  uint32_t BiosTicks() const;
  // PIT channel 0 input clocks since start.
  uint64_t PitClocks() const { return PitClocksAt(NowMicros()); }
  static uint64_t PitClocksAt(uint64_t micros) {
    return static_cast<uint64_t>(static_cast<double>(micros) * kPitHz / 1e6);
  }
};

std::unique_ptr<Clock> MakeRealClock();
std::unique_ptr<Clock> MakeVirtualClock();

}  // namespace quirn
