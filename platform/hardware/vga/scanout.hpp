#pragma once
// What the scan-out makes of the text buffer and the registers: a picture of pixels and the
// character rows as they show. Displays, snapshots and the cells dump take these.
#include <cstdint>
#include <vector>

namespace quirn {

// One rendered frame, 1:1 pixels, 0x00RRGGBB each (DAC colours scaled from 6 to 8 bits).
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // width * height, row by row
  // Counts the times the pixels were drawn anew: a frame with the version of one shown before
  // shows the same picture.
  uint64_t version = 0;
};

// The character rows as the scan-out shows them: each row's cells taken at its first scan line.
struct TextCell {
  uint8_t character = 0x20;
  uint8_t attribute = 0x07;
};
struct TextScanout {
  int columns = 0;
  int rows = 0;
  std::vector<TextCell> cells;  // columns * rows
  // Per row: the pixel line of the frame on which it starts (split screens and preset row scan
  // make this uneven); lets a row-granular display tell a moved row from a changed one.
  std::vector<int> row_top_line;
  // The lines of the picture that show rows, and the lines of one character row: a display that
  // draws whole rows draws scan_lines / row_lines of them, whatever the preset row scan shows.
  int scan_lines = 0;
  int row_lines = 0;
  // The RGB of the 16 attribute colours as the palette registers and DAC give them now.
  uint32_t colours[16] = {};
  bool blink_enabled = true;
  bool blink_phase_on = true;
  int cursor_row = -1, cursor_column = -1;  // -1 when the cursor is off or outside
  // The count of bytes the program has written to the text buffer so far (Memory's), so that a
  // display can tell a screen written again from one left alone.
  uint64_t buffer_writes = 0;
};

}  // namespace quirn
