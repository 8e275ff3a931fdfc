#pragma once
// The BIOS timer: the IRQ 0 routine (INT 8) counts the ticks since midnight at 0040:006C,
// 1573040 of them to the day (then 0 and the midnight flag 0040:0070 set), calls the user hook
// INT 1Ch and sends EOI. The count starts at the host's local time of day, or at 0 on the
// virtual clock, so scripted runs repeat exactly.
//
// INT 1Ah: AH=00h CX:DX = the count, AL = the midnight flag (cleared by the call);
// AH=01h sets the count from CX:DX and clears the flag.
#include <cstdint>

namespace quirn {
class Machine;
}

namespace quirn::bios {

constexpr uint32_t kTicksPerDay = 0x1800B0;

void InstallTimerBios(Machine& m);

}  // namespace quirn::bios
