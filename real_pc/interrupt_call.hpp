#pragma once
// Software interrupts, interrupt vectors and the program's own interrupt and driver routines.
#include <cstdint>

#include "real_pc/registers.hpp"

namespace quirn::real_pc {

// A vector or far routine address: offset low, segment high (as stored in the vector table).
using FarAddress = uint32_t;

FarAddress Vector(uint8_t n);
void SetVector(uint8_t n, FarAddress target);

// Calls `target` as INT would (flags pushed, interrupts off); `r` in, results and flags out.
void CallFar(FarAddress target, Registers& r);
// INT n through the vector table.
inline void Interrupt(uint8_t n, Registers& r) { CallFar(Vector(n), r); }

// The program's own routines. Each slot is an assembly entry that saves the registers, sets
// the data segment and a stack, and calls the routine with the registers it was entered with;
// interrupt slots return with IRET, far slots (a mouse driver's event routine) with RETF.
enum class RoutineSlot : uint8_t { kInterrupt0 = 0, kFar1 = 1 };
using Routine = void (*)(void* context, Registers& r);
// The far address through which the machine calls the routine.
FarAddress InstallRoutine(RoutineSlot slot, Routine routine, void* context);

}  // namespace quirn::real_pc
