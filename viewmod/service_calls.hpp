#pragma once
// The BIOS, mouse driver and timer services the viewer calls, each a thin wrapper that says
// which function it asks for.
#include <cstdint>

#include "platform/registers.hpp"

namespace quirn {
class Machine;
}

namespace quirn::viewmod {

// Mouse driver (interrupt 33h); false when no driver answers the vector.
bool MouseCall(Machine& m, Registers& r);
// Teletype output of BEL: the BIOS sounds the speaker.
void Bell(Machine& m);
// Channel 0's count, latched and read low byte first.
uint16_t ReadPitCount(Machine& m);
// Speaker gate and data (port 61h bits 0 and 1) off.
void SpeakerOff(Machine& m);
// The BIOS keyboard buffer emptied: its head set to its tail.
void EmptyKeyboardBuffer(Machine& m);
uint32_t BiosTicks(Machine& m);
// Paragraphs at the top of the program's memory for buffers that BIOS or driver calls fill
// through a real-mode address; `below` paragraphs are already taken there.
uint16_t TopOfMemoryBuffer(uint16_t paragraphs, uint16_t below);

}  // namespace quirn::viewmod
