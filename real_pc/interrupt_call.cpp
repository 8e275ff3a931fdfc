#include "real_pc/interrupt_call.hpp"

#include "real_pc/far_memory.hpp"

extern "C" {
void DosCallFar(uint32_t target, quirn::real_pc::Registers* r);
void DosRoutineEntry0();
void DosRoutineEntry1();
void DosRoutine(uint32_t slot, quirn::real_pc::Registers* r);
}

namespace quirn::real_pc {

namespace {

struct InstalledRoutine {
  Routine routine = nullptr;
  void* context = nullptr;
};

constexpr int kSlots = 2;
InstalledRoutine installed[kSlots];

uint16_t CodeSegment() {
  uint16_t cs;
  asm("movw %%cs, %w0" : "=r"(cs));
  return cs;
}

}  // namespace

FarAddress Vector(uint8_t n) { return FarRead32(0, static_cast<uint16_t>(n * 4u)); }

void SetVector(uint8_t n, FarAddress target) {
  // Both words at once for the interrupt that may come between them.
  uint16_t flags;
  asm volatile("pushfw\n\tpopw %w0\n\tcli" : "=r"(flags) : : "memory");
  FarWrite32(0, static_cast<uint16_t>(n * 4u), target);
  asm volatile("pushw %w0\n\tpopfw" : : "r"(flags) : "memory");
}

void CallFar(FarAddress target, Registers& r) { DosCallFar(target, &r); }

FarAddress InstallRoutine(RoutineSlot slot, Routine routine, void* context) {
  static void (*const entries[kSlots])() = {DosRoutineEntry0, DosRoutineEntry1};
  const auto i = static_cast<unsigned>(slot);
  installed[i] = InstalledRoutine{routine, context};
  return uint32_t{CodeSegment()} << 16 | static_cast<uint16_t>(reinterpret_cast<uintptr_t>(entries[i]));
}

}  // namespace quirn::real_pc

extern "C" void DosRoutine(uint32_t slot, quirn::real_pc::Registers* r) {
  const auto& entry = quirn::real_pc::installed[slot];
  if (entry.routine != nullptr) entry.routine(entry.context, *r);
}
