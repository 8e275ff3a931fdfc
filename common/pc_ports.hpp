#pragma once
// The PC's ports as the programs' portable code reaches them: on the host the platform's
// virtual PC (common/pc_ports_host.cpp), on DOS (QUIRN_DOS) the real machine through the DOS
// back end, which defines `quirn::Machine` itself. Part of the viewer's PC (viewmod/pc.hpp).
#include <cstdint>

namespace quirn {
class Machine;
}

namespace quirn::pc {

// Ports and the interrupt flag. Every port access is also the point at which the host build's
// virtual PC lets time pass and delivers hardware interrupts: keep them as they are.
uint8_t In(Machine& m, uint16_t port);
void Out(Machine& m, uint16_t port, uint8_t value);
void Cli(Machine& m);
void Sti(Machine& m);
// One pass of a busy-wait loop (a loop that waits for the timer): nothing on DOS.
void Idle(Machine& m);
// False when no VGA answers (the host machine's setting; on DOS the display combination of
// INT 10h 1A00h).
bool HasVga(Machine& m);

}  // namespace quirn::pc
