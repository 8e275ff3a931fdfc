/*
 * Wraps the DOS handle functions: each call loads the registers, and Call turns the outcome into a
 * FileResult. OwnPath instead reads the program's path from the environment block, whose segment
 * is in the PSP.
 */
#include "real_pc/dos_file.hpp"

#include "real_pc/dos_runtime.hpp"
#include "real_pc/far_memory.hpp"
#include "real_pc/interrupt_call.hpp"

namespace quirn::real_pc {

namespace {

uint16_t Near(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

// The carry flag decides what AX means: the error code when set, the handle or byte count when
// clear.
FileResult Call(Registers& r) {
  Interrupt(0x21, r);
  return r.carry ? FileResult{0, r.ax} : FileResult{r.ax, 0};
}

}  // namespace

FileResult OpenFile(const char* path, OpenMode mode) {
  Registers r;
  r.ax = static_cast<uint16_t>(0x3D00 | static_cast<uint8_t>(mode));
  r.dx = Near(path);
  r.ds = DataSegment();
  return Call(r);
}

// An existing file of that name is cut to zero length; CX = 0 asks for no special attributes.
FileResult CreateFile(const char* path) {
  Registers r;
  r.ax = 0x3C00;
  r.cx = 0;
  r.dx = Near(path);
  r.ds = DataSegment();
  return Call(r);
}

FileResult CloseFile(uint16_t handle) {
  Registers r;
  r.ax = 0x3E00;
  r.bx = handle;
  return Call(r);
}

FileResult ReadFile(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count) {
  Registers r;
  r.ax = 0x3F00;
  r.bx = handle;
  r.cx = count;
  r.dx = offset;
  r.ds = segment;
  return Call(r);
}

FileResult WriteFile(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count) {
  Registers r;
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = count;
  r.dx = offset;
  r.ds = segment;
  return Call(r);
}

// The position is split over CX:DX, 0x12345 becoming 1 and 0x2345. The result's value is only the
// low word of the new position.
FileResult SeekFile(uint16_t handle, uint32_t position) {
  Registers r;
  r.ax = 0x4200;
  r.bx = handle;
  r.cx = static_cast<uint16_t>(position >> 16);
  r.dx = static_cast<uint16_t>(position);
  const FileResult result = Call(r);
  return result;
}

bool OwnPath(char* out, uint16_t size) {
  // Environment strings, an empty one, a word count (1), then the path.
  const uint16_t env = FarRead16(PspSegment(), 0x2C);
  if (env == 0 || size == 0) return false;
  uint16_t at = 0;  // to the empty string that ends the block
  // With "A=1" as the sole string, the scan stops at offset 4, the word count is at 5 and the path
  // at 7.
  while (FarRead8(env, at) != 0) {
    while (FarRead8(env, at) != 0)
      if (++at >= 0x7FFF) return false;
    ++at;
  }
  ++at;
  if (FarRead16(env, at) == 0) return false;
  at = static_cast<uint16_t>(at + 2);
  uint16_t n = 0;
  // A path too long for `out` is cut short and still counts as found.
  while (n + 1 < size) {
    const uint8_t c = FarRead8(env, static_cast<uint16_t>(at + n));
    if (c == 0) break;
    out[n++] = static_cast<char>(c);
  }
  out[n] = 0;
  return n > 0;
}

}  // namespace quirn::real_pc
