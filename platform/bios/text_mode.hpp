#pragma once
// Colour text mode 3 in its shapes: 80 columns, 400 or 350 scan lines, 16-, 14- or 8-line
// characters. The BIOS programs the VGA for a shape and keeps the BIOS data area true to it.
#include <cstdint>

namespace quirn {
class Memory;
}

namespace quirn::bios {

class VgaPorts;

struct TextGeometry {
  int scan_lines = 400;
  int character_height = 16;

  int columns() const { return 80; }
  int rows() const { return scan_lines / character_height; }
  // Bytes of one page: the cells rounded up to whole 256-byte units.
  uint16_t page_size() const { return static_cast<uint16_t>((rows() * columns() * 2 + 0xFF) & ~0xFF); }
};

// 25: 400 lines of 16; 28: 400 of 14; 43: 350 of 8; 50: 400 of 8. Other values give 25.
TextGeometry GeometryForRows(int rows);

// The CRTC cursor rows for a cursor shape as programs give it (start line, end line). Shapes
// within the 8 lines of a CGA cell are stretched to taller characters, as the BIOS's cursor
// emulation does: the underline shape 6-7 becomes the two lines above the bottom line.
void EmulatedCursorLines(uint8_t start, uint8_t end, int character_height, uint8_t& crtc_start, uint8_t& crtc_end);

// Programs every register of mode 3 for `g` and loads the standard palette and DAC.
void ProgramTextMode(VgaPorts& vga, TextGeometry g);
// Only what a change of character height touches: maximum scan line, vertical display end,
// cursor rows.
void ProgramCharacterHeight(VgaPorts& vga, TextGeometry g, uint16_t cursor_shape);

// The BIOS data area's video fields for mode 3 in `g`, page 0, cursors at the top left.
void WriteTextModeData(Memory& memory, TextGeometry g);
// After a change of character height: rows, character height, page size.
void WriteGeometryData(Memory& memory, TextGeometry g);

}  // namespace quirn::bios
