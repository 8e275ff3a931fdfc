#pragma once
// The viewer's main loop: one pass per frame, keys, mouse, motion, move, frame and redraw.
#include "viewmod/viewer_state.hpp"

namespace quirn {
class Machine;
}

namespace quirn::viewmod {

// One pass; true when the viewer is to end after it.
bool Pass(Machine& m, ViewerState& s);
// Passes until the end is asked for.
void RunViewer(Machine& m, ViewerState& s);

}  // namespace quirn::viewmod
