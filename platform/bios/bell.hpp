#pragma once
// The BIOS bell: PIT channel 2 at 896 Hz on the speaker for a moment, interrupts served
// meanwhile as far as the caller's interrupt flag allows.
#include <cstdint>

namespace quirn {
class Machine;
}

namespace quirn::bios {

constexpr uint64_t kBellMicros = 125000;
// The beep of a full keyboard buffer.
constexpr uint64_t kShortBellMicros = 60000;

void SoundBell(Machine& m, uint64_t micros = kBellMicros);

}  // namespace quirn::bios
