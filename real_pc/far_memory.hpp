#pragma once
// Memory outside the data segment, through FS: gcc's code knows only DS = ES = SS, so every
// access to another segment is a small piece of inline assembly. FS is not used by the compiler.
#include <cstdint>

namespace quirn::real_pc {

inline uint8_t FarRead8(uint16_t seg, uint16_t off) {
  uint8_t v;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0" : "=q"(v) : "r"(seg), "r"(uint32_t{off}) : "memory");
  return v;
}

inline uint16_t FarRead16(uint16_t seg, uint16_t off) {
  uint16_t v;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%k2), %w0" : "=r"(v) : "r"(seg), "r"(uint32_t{off}) : "memory");
  return v;
}

inline uint32_t FarRead32(uint16_t seg, uint16_t off) {
  return uint32_t{FarRead16(seg, off)} | uint32_t{FarRead16(seg, static_cast<uint16_t>(off + 2))} << 16;
}

inline void FarWrite8(uint16_t seg, uint16_t off, uint8_t v) {
  asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%k1)" : : "r"(seg), "r"(uint32_t{off}), "q"(v) : "memory");
}

inline void FarWrite16(uint16_t seg, uint16_t off, uint16_t v) {
  asm volatile("movw %w0, %%fs\n\tmovw %w2, %%fs:(%k1)" : : "r"(seg), "r"(uint32_t{off}), "r"(v) : "memory");
}

inline void FarWrite32(uint16_t seg, uint16_t off, uint32_t v) {
  FarWrite16(seg, off, static_cast<uint16_t>(v));
  FarWrite16(seg, static_cast<uint16_t>(off + 2), static_cast<uint16_t>(v >> 16));
}

// Copies between the data segment and another segment (offsets do not wrap: the caller keeps
// a block inside its segment).
// The string instructions get 32-bit operands, zero-extended, whatever address size the
// assembler picks for them.
// Four bytes a step, then the rest: a string instruction costs per repetition.
inline void FarToNear(void* to, uint16_t seg, uint16_t off, uint16_t count) {
  uint32_t source = off, length = count >> 2, rest = count & 3u;
  asm volatile("pushw %%ds\n\tmovw %w4, %%ds\n\trep movsl\n\tmovl %3, %%ecx\n\trep movsb\n\tpopw %%ds"
               : "+D"(to), "+S"(source), "+c"(length)
               : "r"(rest), "r"(seg)
               : "memory");
}

inline void NearToFar(uint16_t seg, uint16_t off, const void* from, uint16_t count) {
  uint32_t target = off, length = count >> 2, rest = count & 3u;
  asm volatile("pushw %%es\n\tmovw %w4, %%es\n\trep movsl\n\tmovl %3, %%ecx\n\trep movsb\n\tpopw %%es"
               : "+D"(target), "+S"(from), "+c"(length)
               : "r"(rest), "r"(seg)
               : "memory");
}

inline void FarFill(uint16_t seg, uint16_t off, uint8_t value, uint16_t count) {
  uint32_t target = off, length = count;
  asm volatile("pushw %%es\n\tmovw %w2, %%es\n\trep stosb\n\tpopw %%es"
               : "+D"(target), "+c"(length)
               : "r"(seg), "a"(value)
               : "memory");
}

}  // namespace quirn::real_pc
