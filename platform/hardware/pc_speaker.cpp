/*
 * Combines the port 61h latch with channel 2 of the timer into one tone, worked out again when
 * either changes.
 */
#include "platform/hardware/pc_speaker.hpp"

#include "platform/clock.hpp"
#include "platform/hardware/pit.hpp"
#include "platform/ports.hpp"

namespace quirn {

PcSpeaker::PcSpeaker(PortBus& ports, Pit& pit, const Clock& clock) : pit_(pit), clock_(clock) {
  ports.OnWrite(0x61, [this](uint8_t v) {
    control_ = v & 0x0F;
    Update();
  });
  ports.OnRead(0x61, [this] {
    // Counted in nanoseconds so that 15.085 us is a whole divisor: 100 us gives 6 (bit clear), 106
    // us gives 7 (bit set).
    const bool refresh = (clock_.NowMicros() * 1000 / 15085) & 1;
    return static_cast<uint8_t>(control_ | (refresh ? 0x10 : 0) | (pit_.Channel2Output() ? 0x20 : 0));
  });
  pit_.on_channel2_change = [this] { Update(); };
}

void PcSpeaker::SetToneSink(std::function<void(double)> sink) {
  sink_ = std::move(sink);
  if (sink_ && tone_ != 0) sink_(tone_);
}

void PcSpeaker::Update() {
  const double hz = (control_ & 0x03) == 0x03 ? pit_.Channel2Hz() : 0.0;
  if (hz == tone_) return;
  tone_ = hz;
  if (sink_) sink_(hz);
}

}  // namespace quirn
