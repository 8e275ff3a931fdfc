#pragma once
// The keys of one pass of the main loop, in the pass's order. Keys that their action takes
// repeat at the keyboard's typematic rate; the others act on every pass while they are held.
#include "viewmod/viewer_state.hpp"

namespace quirn {
class Machine;
}

namespace quirn::viewmod {

void ScrollLockKey(Machine& m, ViewerState& s);
// Left and Right, Shift+Left and Shift+Right, the W keys, then DynamicWrap.
void HorizontalAndWrapKeys(Machine& m, ViewerState& s);
// Down, Up, their release and Space; PgDn and PgUp; Home and End.
void VerticalKeys(Machine& m, ViewerState& s);
// Faster, slower and the digits.
void SpeedKeys(ViewerState& s);
// F, R, M, Del; the Alt keys; Ctrl+R; Esc and the mouse's end buttons.
void CommandKeys(Machine& m, ViewerState& s);

// The wrap message for the current width and word-wrap setting.
MessageText WrapMessage(const ViewerState& s);

}  // namespace quirn::viewmod
