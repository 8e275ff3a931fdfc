#pragma once
// Setting up the screen, at start and on Ctrl+R: geometry, blinking off so that all 16 colours
// can be backgrounds, the configured palette, the mouse ranges, the cursor off, and one frame.
#include "viewmod/viewer_state.hpp"

namespace quirn {
class Machine;
}

namespace quirn::viewmod {

// With `keep_offset` the pixel offset stays and goes back into the preset row scan.
void SetupScreen(Machine& m, ViewerState& s, bool keep_offset);

}  // namespace quirn::viewmod
