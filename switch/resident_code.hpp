#pragma once
// The resident code: what runs from the resident area while the rest of the switcher is given
// back to DOS. Its routines are host code behind callback addresses; the switcher's image holds
// the machine code that leads to them (a far jump each), which the run copies into the resident
// area. Control passes to the resident area by what that copy holds, and the routines find
// everything they use in the resident area.
#include <cstdint>

#include "platform/interrupts.hpp"

namespace quirn {
class Machine;
}

namespace quirn::switcher {

struct Switcher;

// Registers the resident routines and lays their code into the switcher's image.
void LoadResidentCode(Switcher& s);

// Runs the code at `p` (the far jump the resident area holds) with DS = ES = its segment;
// what it leaves in the carry flag. Code that leads nowhere is a crash: the process ends.
bool RunResidentCode(Machine& m, FarPtr p);

// Ends the process at once with exit code 255.
[[noreturn]] void FatalExit(Machine& m);

// The offset in the image of the reader for a medium.
uint16_t ReaderImage(uint8_t swap_kind);

}  // namespace quirn::switcher
