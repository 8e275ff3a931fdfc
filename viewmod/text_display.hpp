#pragma once
// The text area: a strip of buffer rows from row 20 on, shown through the CRTC start address
// and preset row scan. Moving by a line changes the start row and draws the one row that comes
// into view; at the strip's ends the window's rows are copied to its other end first.
#include <cstdint>

#include "viewmod/viewer_state.hpp"

namespace quirn {
class Machine;
}

namespace quirn::viewmod {

inline constexpr uint16_t kTextSegment = 0xB800;
inline constexpr uint16_t kFirstTextRow = 20;
inline constexpr uint16_t kStripCells = 16000;

// Columns, rows and character height from the BIOS data area; the scan lines from the
// miscellaneous output register, read only the first time.
void TakeGeometry(Machine& m, ViewerState& s, bool read_scan_lines);
// The text area's rows all drawn again.
void DrawTextRows(Machine& m, ViewerState& s);
// One buffer row from a record: the text from the horizontal offset on in TxtAttr, the rest
// in the background fill; a record without text as B1h in MarkAttr.
void DrawRow(Machine& m, const ViewerState& s, uint16_t buffer_row, const LineRecord& rec);
// Every cell of the first 16000 filled with the background.
void FillScreen(Machine& m, const ViewerState& s);

// The end test: the last text line is on the last row above the status line, or higher.
bool ViewAtEnd(const ViewerState& s);
bool ViewAtStart(const ViewerState& s);

void MoveDownPixels(Machine& m, ViewerState& s, uint16_t lines);
void MoveUpPixels(Machine& m, ViewerState& s, uint16_t lines);
void PageDown(ViewerState& s);
void PageUp(ViewerState& s);
void ToStart(ViewerState& s);
void ToEnd(ViewerState& s);
// After the wrap width or the display mode changed: from the line that holds the top line's
// first byte.
void Relayout(ViewerState& s);
// The furthest line start that has been on the screen.
void NoteFurthest(ViewerState& s);

}  // namespace quirn::viewmod
