/*
 * Each function makes one INT 21h memory call and takes a set carry flag as failure.
 */
#include "real_pc/dos_heap.hpp"

#include "real_pc/interrupt_call.hpp"

namespace quirn::real_pc {

uint16_t AllocateParagraphs(uint16_t paragraphs) {
  Registers r;
  r.ax = 0x4800;
  r.bx = paragraphs;
  Interrupt(0x21, r);
  return r.carry ? 0 : r.ax;
}

bool FreeBlock(uint16_t segment) {
  Registers r;
  r.ax = 0x4900;
  r.es = segment;
  Interrupt(0x21, r);
  return !r.carry;
}

bool ResizeBlock(uint16_t segment, uint16_t paragraphs) {
  Registers r;
  r.ax = 0x4A00;
  r.es = segment;
  r.bx = paragraphs;
  Interrupt(0x21, r);
  return !r.carry;
}

uint16_t LargestFreeParagraphs() {
  Registers r;
  r.ax = 0x4800;
  // A request this large is meant to fail: DOS then allocates nothing and returns the largest free
  // size in BX.
  r.bx = 0xFFFF;
  Interrupt(0x21, r);
  return r.carry ? r.bx : 0xFFFF;
}

}  // namespace quirn::real_pc
