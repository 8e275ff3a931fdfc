/*
 * Loads the tone divisor, then switches the speaker on for the given time.
 */
#include "platform/bios/bell.hpp"

#include "platform/machine.hpp"

namespace quirn::bios {

void SoundBell(Machine& m, uint64_t micros) {
  constexpr uint16_t kCount = 0x0533;  // 1193182 / 1331 = 896 Hz
  m.Out(0x43, 0xB6);                   // channel 2, low/high byte, square wave
  m.Out(0x42, kCount & 0xFF);
  m.Out(0x42, kCount >> 8);
  const uint8_t control = m.In(0x61);
  // Bit 0 gates the channel, bit 1 connects it to the speaker.
  m.Out(0x61, control | 0x03);
  m.WaitMicros(micros);
  m.Out(0x61, control & static_cast<uint8_t>(~0x03));
}

}  // namespace quirn::bios
