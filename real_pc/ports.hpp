#pragma once
// Port I/O of the real machine.
#include <cstdint>

namespace quirn::real_pc {

inline uint8_t PortIn(uint16_t port) {
  uint8_t v;
  asm volatile("inb %w1, %0" : "=a"(v) : "Nd"(port));
  return v;
}

inline void PortOut(uint16_t port, uint8_t v) { asm volatile("outb %0, %w1" : : "a"(v), "Nd"(port)); }

inline void DisableInterrupts() { asm volatile("cli" ::: "memory"); }
inline void EnableInterrupts() { asm volatile("sti" ::: "memory"); }
// Waits for the next interrupt (the timer's at the latest); interrupts on.
inline void WaitForInterrupt() { asm volatile("sti\n\thlt" ::: "memory"); }

}  // namespace quirn::real_pc
