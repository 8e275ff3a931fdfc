/*
 * Sets the CRT controller registers that scroll the picture, split it and shape the cursor. Each
 * setter goes through WriteCrtc, and where a register also holds other settings, ReadCrtc fetches
 * it first so that only the intended bits change.
 */
#include "viewmod/scroll_registers.hpp"

#include "viewmod/pc.hpp"

namespace quirn::viewmod {

namespace {
constexpr uint16_t kCrtcIndex = 0x3D4;
constexpr uint16_t kCrtcData = 0x3D5;
}  // namespace

uint8_t ReadCrtc(Machine& m, uint8_t index) {
  // The data port reaches whichever register the index port last chose, so the index goes first.
  pc::Out(m, kCrtcIndex, index);
  return pc::In(m, kCrtcData);
}

void WriteCrtc(Machine& m, uint8_t index, uint8_t value) {
  pc::Out(m, kCrtcIndex, index);
  pc::Out(m, kCrtcData, value);
}

void SetStartAddress(Machine& m, uint16_t cells) {
  WriteCrtc(m, kCrtcStartHigh, static_cast<uint8_t>(cells >> 8));
  WriteCrtc(m, kCrtcStartLow, static_cast<uint8_t>(cells));
}

void SetPresetRowScan(Machine& m, uint8_t line) {
  // Bits 5 and 6 (byte panning) stay as the mode set them.
  const uint8_t old = ReadCrtc(m, kCrtcPresetRowScan);
  WriteCrtc(m, kCrtcPresetRowScan, static_cast<uint8_t>((old & 0x60) | (line & 0x1F)));
}

// The ten-bit line is spread over three registers: 300 (12Ch) puts 2Ch in line compare, sets bit 8
// in overflow and clears bit 9 in max scan line.
void SetLineCompare(Machine& m, uint16_t line) {
  WriteCrtc(m, kCrtcLineCompare, static_cast<uint8_t>(line));
  const CrtcOverflow overflow{ReadCrtc(m, kCrtcOverflow)};
  WriteCrtc(m, kCrtcOverflow, overflow.with_line_compare_bit8((line & 0x100) != 0).value);
  const CrtcMaxScanLine max_scan{ReadCrtc(m, kCrtcMaxScanLine)};
  WriteCrtc(m, kCrtcMaxScanLine, max_scan.with_line_compare_bit9((line & 0x200) != 0).value);
}

void SetCursorShape(Machine& m, uint8_t start, uint8_t end) {
  WriteCrtc(m, kCrtcCursorStart, start);
  WriteCrtc(m, kCrtcCursorEnd, end);
}

}  // namespace quirn::viewmod
