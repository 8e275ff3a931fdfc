#pragma once
// The end procedure, run on every way out once installed: normal end, emergency exit and
// run-time error stop alike give back the speaker, mouse, keyboard, screen and video state.
#include "viewmod/viewer_state.hpp"

namespace quirn {
class Machine;
}

namespace quirn::viewmod {

void ShutDown(Machine& m, ViewerState& s);

}  // namespace quirn::viewmod
