// The host build's run-time functions of common/program_runtime.hpp, over the platform's Runtime.
#include "common/program_runtime.hpp"

#include "platform/runtime/runtime.hpp"

namespace quirn::rt {

FarBytes GetMem(Runtime& r, uint32_t size) { return FarBytes(r.GetMem(size)); }
void FreeMem(Runtime& r, FarBytes block, uint32_t size) { r.FreeMem(block.Near(), size); }
uint32_t MaxAvail(Runtime& r) { return r.heap().MaxAvail(); }
uint32_t MemAvail(Runtime& r) { return r.heap().MemAvail(); }
uint32_t HeapGranularity(Runtime&) { return Heap::kGranularity; }
void RunError(Runtime& r, uint16_t code) { r.RunError(code); }

}  // namespace quirn::rt
