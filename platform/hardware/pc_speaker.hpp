#pragma once
// Port 61h, system control port B, and the speaker it drives with PIT channel 2.
//
//   bit 0  gate of channel 2           bit 4  memory refresh toggle (read), every 15.085 us
//   bit 1  speaker data enable         bit 5  channel 2 output (read)
//
// The speaker sounds channel 2's frequency while bits 0 and 1 are both set.
#include <cstdint>
#include <functional>

namespace quirn {

class Clock;
class Pit;
class PortBus;

class PcSpeaker {
 public:
  PcSpeaker(PortBus& ports, Pit& pit, const Clock& clock);

  // Receives every change of the tone: its frequency in Hz, 0 when silent.
  void SetToneSink(std::function<void(double)> sink);
  double tone() const { return tone_; }

 private:
  void Update();

  Pit& pit_;
  const Clock& clock_;
  uint8_t control_ = 0;
  double tone_ = 0;
  std::function<void(double)> sink_;
};

}  // namespace quirn
