/*
 * Turns a text shape, its scan lines and character height, into VGA register values and BIOS data
 * fields for 80-column mode 3. A full mode set and a change of character height share the
 * arithmetic for the display end, the overflow bits and the cursor rows. Programming the ports and
 * writing the data area are separate calls, so a caller must pass both the same shape. The cursor
 * is stretched only on its way to the CRTC; the data area holds the unstretched shape.
 */
#include "platform/bios/text_mode.hpp"

#include "platform/bios/bios_data_area.hpp"
#include "platform/bios/vga_ports.hpp"
#include "platform/hardware/vga/vga_attribute.hpp"
#include "platform/hardware/vga/vga_crtc.hpp"
#include "platform/hardware/vga/vga_dac.hpp"
#include "platform/hardware/vga/vga_misc_output.hpp"
#include "platform/memory.hpp"

namespace quirn::bios {

namespace {

constexpr uint16_t kDefaultCursorShape = 0x0607;  // start line 6 high, end line 7 low

// The last line of the last whole row, counted from 0: 28 rows of 14 lines end at 391, not 399, so
// no partial row shows.
int VerticalDisplayEnd(TextGeometry g) { return g.rows() * g.character_height - 1; }

uint8_t MaximumScanLine(TextGeometry g) {
  return static_cast<uint8_t>(0x40 | ((g.character_height - 1) & 0x1F));  // bit 6: line compare bit 9
}

// Overflow: vertical total bit 8, display end bit 8, retrace start bit 8, blanking start bit 8,
// line compare bit 8; display end bit 9 for pictures of 512 lines or more.
uint8_t Overflow(TextGeometry g) {
  const int end = VerticalDisplayEnd(g);
  return static_cast<uint8_t>(0x1D | ((end & 0x100) ? 0x02 : 0) | ((end & 0x200) ? 0x40 : 0));
}

}  // namespace

TextGeometry GeometryForRows(int rows) {
  switch (rows) {
    case 28: return {400, 14};
    case 43: return {350, 8};
    case 50: return {400, 8};
    default: return {400, 16};
  }
}

void EmulatedCursorLines(uint8_t start, uint8_t end, int h, uint8_t& crtc_start, uint8_t& crtc_end) {
  crtc_start = start;
  crtc_end = end;
  const int s = start & 0x1F, e = end & 0x1F;
  if (h <= 8 || s > 7 || e > 7 || s > e) return;
  const auto stretch = [h](int line) { return line >= 5 ? line + h - 9 : line; };
  // Only the five line bits are recomputed; the top three, among them the cursor-off bit of the
  // start register, carry over.
  crtc_start = static_cast<uint8_t>((start & 0xE0) | stretch(s));
  crtc_end = static_cast<uint8_t>((end & 0xE0) | stretch(e));
}

void ProgramTextMode(VgaPorts& vga, TextGeometry g) {
  // Sequencer, held in reset while the clock changes: 9-dot cells, planes 0 and 1, odd/even.
  vga.SetSequencer(0x00, 0x01);
  vga.SetSequencer(0x01, 0x00);
  vga.SetSequencer(0x02, 0x03);
  vga.SetSequencer(0x03, 0x00);
  vga.SetSequencer(0x04, 0x02);
  // The two values differ only in the sync polarities, by which a VGA monitor tells 350 lines from
  // 400.
  vga.Out(VgaPorts::kMiscWrite, g.scan_lines == 350 ? 0xA7 : 0x67);
  vga.SetSequencer(0x00, 0x03);

  const VgaCrtc mode3;  // the 400-line timing
  // Bit 7 of this register locks CRTC registers 0 to 7, which the loop writes before it comes to
  // this one again.
  vga.SetCrtc(VgaCrtc::kVerticalRetraceEnd, 0x0E);  // lift the write protection first
  for (uint8_t i = 0; i < VgaCrtc::kRegisters; ++i) vga.SetCrtc(i, mode3.Register(i));
  uint8_t cursor_start, cursor_end;
  EmulatedCursorLines(kDefaultCursorShape >> 8, kDefaultCursorShape & 0xFF, g.character_height, cursor_start, cursor_end);
  vga.SetCrtc(VgaCrtc::kCursorStart, cursor_start);
  vga.SetCrtc(VgaCrtc::kCursorEnd, cursor_end);
  vga.SetCrtc(VgaCrtc::kMaximumScanLine, MaximumScanLine(g));
  vga.LoadFont(g.character_height);
  vga.SetCrtc(VgaCrtc::kOverflow, Overflow(g));
  vga.SetCrtc(VgaCrtc::kVerticalDisplayEnd, static_cast<uint8_t>(VerticalDisplayEnd(g)));
  if (g.scan_lines == 350) {
    vga.SetCrtc(VgaCrtc::kVerticalRetraceStart, 0x83);
    vga.SetCrtc(0x15, 0x63);  // vertical blanking start
    vga.SetCrtc(0x16, 0xBA);  // vertical blanking end
    vga.SetCrtc(VgaCrtc::kVerticalRetraceEnd, 0x85);
  } else {
    vga.SetCrtc(VgaCrtc::kVerticalRetraceEnd, mode3.Register(VgaCrtc::kVerticalRetraceEnd));
  }

  const VgaAttributeController attr;  // the power-on values are mode 3's
  for (uint8_t i = 0; i < VgaAttributeController::kRegisters; ++i) vga.SetAttribute(i, attr.Register(i));
  const VgaDac dac;
  vga.Out(VgaPorts::kPixelMask, 0xFF);
  // The DAC steps to the next entry after every third data byte, so one index serves all 256
  // colours.
  vga.Out(VgaPorts::kDacWriteIndex, 0);
  for (int i = 0; i < 256; ++i) {
    const DacColour& c = dac.Entry(i);
    vga.Out(VgaPorts::kDacData, c.r);
    vga.Out(VgaPorts::kDacData, c.g);
    vga.Out(VgaPorts::kDacData, c.b);
  }
}

void ProgramCharacterHeight(VgaPorts& vga, TextGeometry g, uint16_t cursor_shape) {
  // Overflow is register 7 and so under the lock in bit 7; the old value goes back at the end.
  const uint8_t protect = vga.Crtc(VgaCrtc::kVerticalRetraceEnd);
  vga.SetCrtc(VgaCrtc::kVerticalRetraceEnd, protect & 0x7F);
  vga.SetCrtc(VgaCrtc::kMaximumScanLine,
              static_cast<uint8_t>((vga.Crtc(VgaCrtc::kMaximumScanLine) & 0xE0) | ((g.character_height - 1) & 0x1F)));
  const uint8_t overflow = vga.Crtc(VgaCrtc::kOverflow);
  // Mask 42h covers the two display end bits; the other overflow bits belong to the timing, which
  // stays.
  vga.SetCrtc(VgaCrtc::kOverflow, static_cast<uint8_t>((overflow & ~0x42) | (Overflow(g) & 0x42)));
  vga.SetCrtc(VgaCrtc::kVerticalDisplayEnd, static_cast<uint8_t>(VerticalDisplayEnd(g)));
  uint8_t cursor_start, cursor_end;
  EmulatedCursorLines(cursor_shape >> 8, cursor_shape & 0xFF, g.character_height, cursor_start, cursor_end);
  vga.SetCrtc(VgaCrtc::kCursorStart, cursor_start);
  vga.SetCrtc(VgaCrtc::kCursorEnd, cursor_end);
  vga.SetCrtc(VgaCrtc::kVerticalRetraceEnd, protect);
}

void WriteGeometryData(Memory& m, TextGeometry g) {
  m.Write16(bda::At(bda::kPageSize), g.page_size());
  m.Write8(bda::At(bda::kRowsMinusOne), static_cast<uint8_t>(g.rows() - 1));
  m.Write16(bda::At(bda::kCharacterHeight), static_cast<uint16_t>(g.character_height));
}

void WriteTextModeData(Memory& m, TextGeometry g) {
  m.Write8(bda::At(bda::kVideoMode), 0x03);
  m.Write16(bda::At(bda::kColumns), static_cast<uint16_t>(g.columns()));
  m.Write16(bda::At(bda::kPageOffset), 0);
  for (uint16_t page = 0; page < 8; ++page) m.Write16(bda::At(static_cast<uint16_t>(bda::kCursorPositions + 2 * page)), 0);
  m.Write16(bda::At(bda::kCursorShape), kDefaultCursorShape);
  m.Write8(bda::At(bda::kActivePage), 0);
  m.Write16(bda::At(bda::kCrtcPort), 0x3D4);
  m.Write8(bda::At(bda::kModeSelect), 0x29);  // 80x25 text, video on, blink
  m.Write8(bda::At(bda::kPaletteSelect), 0x30);
  m.Write8(bda::At(bda::kVideoOptions), 0x60);  // 256 KB, cursor emulation on
  m.Write8(bda::At(bda::kVideoSwitches), 0x09);
  // VideoBios::CurrentGeometry reads the scan lines back from bit 4.
  m.Write8(bda::At(bda::kVgaFlags), g.scan_lines == 350 ? 0x01 : 0x11);  // VGA active; bit 4: 400 lines
  m.Write8(bda::At(bda::kDisplayCombination), 0x0B);
  WriteGeometryData(m, g);
}

}  // namespace quirn::bios
