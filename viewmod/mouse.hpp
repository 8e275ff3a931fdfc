#pragma once
// The mouse: the viewer's event routine, the ranges set with the screen, the vertical joystick
// mode, the horizontal modes with their drag, and the mouse cell.
#include "viewmod/viewer_state.hpp"

namespace quirn {
class Machine;
}

namespace quirn::viewmod {

// Start-up: the position kept for the end, then a reset that tells whether a driver is there.
void ProbeMouse(Machine& m, ViewerState& s);
// With UseMouse: the driver's state saved, the event routine installed for every event, the
// pointer hidden. Without a driver UseMouse goes off.
void InstallMouse(Machine& m, ViewerState& s);
// End: the routine removed by a reset, the pointer hidden, the saved state and position back.
void RemoveMouse(Machine& m, ViewerState& s);
// XRange, YRange, YMid and the dead zone from the geometry; the pointer to the middle.
void SetMouseRanges(Machine& m, ViewerState& s);
// At the start of viewing, without a horizontal button: the pointer's x to its mode's edge.
void PlaceMouseForViewing(Machine& m, ViewerState& s);
// The driver's pointer moved by the viewer (no event comes for that).
void SetMousePosition(Machine& m, ViewerState& s, uint16_t x, uint16_t y);

void MouseVertical(Machine& m, ViewerState& s);
void MouseHorizontal(Machine& m, ViewerState& s);
// The buttons held, none without a mouse.
uint8_t MouseButtons(const ViewerState& s);

void ShowMouseCell(Machine& m, ViewerState& s);
void HideMouseCell(Machine& m, ViewerState& s);

}  // namespace quirn::viewmod
