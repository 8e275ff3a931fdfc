#pragma once
// The text-mode scan-out: turns the 32 KB text buffer at B800h and the VGA's registers into
// pixels, scan line by scan line, as the CRTC walks the buffer:
//
//   - the picture starts at the start address with the preset row scan as the first glyph row;
//   - after each scan line the row scan counts up; past the maximum scan line it restarts at 0
//     and the row address moves on by the row pitch (offset register x 2 cells); with double
//     scanning (bit 7 of the maximum scan line register) only after every second line;
//   - on the line after the one that equals the line compare value, the address restarts at 0
//     and the row scan at 0 (the split screen; the preset row scan does not apply);
//   - cell addresses wrap within the 16384 cells of the buffer;
//   - the glyphs are those the character generator holds (the last font loaded from the ROM the
//     VGA was handed; blank without one); a maximum
//     scan line that differs from their height shows fewer of their rows or blank ones below;
//   - a cell is 9 dots wide (8 with the sequencer's 8-dot clocking); the 9th dot repeats the 8th
//     for characters C0h-DFh when line graphics are enabled, else shows the background;
//   - with blink enabled, attribute bit 7 makes the foreground blink and the background takes
//     colours 0-7; blinking characters are shown for 16 frames and hidden for 16, the cursor
//     for 8 and 8;
//   - colours go through the palette registers, colour plane enable, colour select, the DAC's
//     pixel mask and the DAC; 6-bit DAC values become 8 bits as (v << 2) | (v >> 4).
//
// The frame is as tall as the lines the miscellaneous output register selects (400, 350 or
// 480); lines past the CRTC's vertical display end show the overscan colour.
#include <cstdint>
#include <vector>

#include "platform/hardware/vga/scanout.hpp"

namespace quirn {

class Memory;
class Vga;

// Draws the frame numbered `frame` (the blink counters) into `out`, reusing its storage.
void RenderFrame(const Vga& vga, const Memory& memory, uint64_t frame, Frame& out);

// The character rows the same scan-out shows: a row begins on the first line, whenever the row
// scan restarts at 0, and at the split screen; its cells are read on that line.
TextScanout ScanOutText(const Vga& vga, const Memory& memory, uint64_t frame);

// Everything the pixels of frame `frame` depend on (registers, DAC colours, the glyph set, the
// blink and cursor phases that show, the text buffer), as bytes: two frames with equal keys
// come out the same, so a display that shows an unchanged screen need not draw it again.
void ScanOutKey(const Vga& vga, const Memory& memory, uint64_t frame, std::vector<uint8_t>& out);

// 8-bit RGB (0x00RRGGBB) of a DAC entry.
uint32_t DacToRgb(uint8_t r, uint8_t g, uint8_t b);

}  // namespace quirn
