#pragma once
// The ring of display lines: rows + 2 records, the head being the line at the top of the screen.
// Lines come from ReadLine over the text in memory, with the display's wrap settings; reading
// backward finds the line that reading forward from the text's start gives before a line.
#include <cstdint>

#include "txtpack/line_reader/read_line.hpp"
#include "viewmod/viewer_state.hpp"

namespace quirn::viewmod {

txtpack::ReadLineSettings LineSettings(const ViewerState& s);
bool Wrapping(const ViewerState& s);

// Record i counted from the head (0 = the top line).
LineRecord& Rec(ViewerState& s, size_t i);
const LineRecord& Rec(const ViewerState& s, size_t i);

// The ring resized to rows + 2 and filled from the line at `pos`.
void FillRingFrom(ViewerState& s, int32_t pos, int32_t line);
// One line down (the top record takes the line after the last) or up (the bottom record takes
// the line before the head). False, and nothing moves, at the end or the start of the text.
bool RingDown(ViewerState& s);
bool RingUp(ViewerState& s);

// Start of the line before the line that starts at `q` (> 0).
int32_t PreviousLineStart(ViewerState& s, int32_t q);
// Start of the display line that holds the byte at `p` under the current settings.
int32_t LineStartContaining(ViewerState& s, int32_t p);
// Number (from 1) of the line that starts at `pos`.
int32_t LineNumberAt(const ViewerState& s, int32_t pos);
// The head of the last screen: the line rows - 2 lines above the text's last line, searched
// from the furthest position reached.
void LastScreenStart(ViewerState& s, int32_t& pos, int32_t& line);

}  // namespace quirn::viewmod
