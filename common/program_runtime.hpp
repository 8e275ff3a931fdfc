#pragma once
// What the line reader and the viewer take from the program's run-time: the heap, whose blocks
// are FarBytes, and the run-time error stop. The host build's run-time is the platform's
// (platform/runtime/runtime.hpp); the DOS build's is its own, over INT 21h 48h/49h/4Ah.
#include <cstdint>

#include "common/far_bytes.hpp"

namespace quirn {
class Runtime;
}

namespace quirn::rt {

// A block of `size` bytes; run-time error 203 when the heap has no room for it.
FarBytes GetMem(Runtime& r, uint32_t size);
// Gives a block back with the size it was taken with.
void FreeMem(Runtime& r, FarBytes block, uint32_t size);
// The largest block that can be had now, and all free memory.
uint32_t MaxAvail(Runtime& r);
uint32_t MemAvail(Runtime& r);
// The heap's granularity: every block takes a multiple of it.
uint32_t HeapGranularity(Runtime& r);
// The run-time error stop: "Runtime error <code> at SSSS:OOOO." and exit code <code>, after the
// exit procedures.
[[noreturn]] void RunError(Runtime& r, uint16_t code);

}  // namespace quirn::rt
