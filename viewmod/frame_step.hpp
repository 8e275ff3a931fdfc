#pragma once
// One frame, at the end of each pass of the main loop: the message window's step, a wait of
// DelayCLI timer counts since the last retrace, the start address, the wait for the retrace
// with the preset row scan written in it, then the pulsing colour and the line compare.
#include "viewmod/viewer_state.hpp"

namespace quirn {
class Machine;
}

namespace quirn::viewmod {

void RunFrame(Machine& m, ViewerState& s, bool key_closes = false);
// Waits for the end and then the start of a vertical retrace.
void WaitForRetrace(Machine& m);

}  // namespace quirn::viewmod
