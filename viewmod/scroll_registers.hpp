#pragma once
// The CRT controller registers the viewer moves the picture with (index port 3D4h, data 3D5h).
//
//   07h overflow        bit 4: line compare bit 8
//   08h preset row scan bits 0-4: first scan line of the top character row
//   09h max scan line   bit 6: line compare bit 9
//   0Ah/0Bh cursor start/end (0Ah bit 5: cursor off)
//   0Ch/0Dh start address high/low, in character cells
//   18h line compare    bits 0-7: below this scan line the display restarts at address 0
#include <cstdint>

namespace quirn {
class Machine;
}

namespace quirn::viewmod {

inline constexpr uint8_t kCrtcOverflow = 0x07;
inline constexpr uint8_t kCrtcPresetRowScan = 0x08;
inline constexpr uint8_t kCrtcMaxScanLine = 0x09;
inline constexpr uint8_t kCrtcCursorStart = 0x0A;
inline constexpr uint8_t kCrtcCursorEnd = 0x0B;
inline constexpr uint8_t kCrtcStartHigh = 0x0C;
inline constexpr uint8_t kCrtcStartLow = 0x0D;
inline constexpr uint8_t kCrtcLineCompare = 0x18;
inline constexpr uint16_t kLineCompareOff = 0x3FF;

struct CrtcOverflow {
  uint8_t value;
  CrtcOverflow with_line_compare_bit8(bool on) const {
    return {static_cast<uint8_t>(on ? value | 0x10 : value & ~0x10)};
  }
};
struct CrtcMaxScanLine {
  uint8_t value;
  CrtcMaxScanLine with_line_compare_bit9(bool on) const {
    return {static_cast<uint8_t>(on ? value | 0x40 : value & ~0x40)};
  }
};

uint8_t ReadCrtc(Machine& m, uint8_t index);
void WriteCrtc(Machine& m, uint8_t index, uint8_t value);
void SetStartAddress(Machine& m, uint16_t cells);
void SetPresetRowScan(Machine& m, uint8_t line);
void SetLineCompare(Machine& m, uint16_t line);
void SetCursorShape(Machine& m, uint8_t start, uint8_t end);

}  // namespace quirn::viewmod
