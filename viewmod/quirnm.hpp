#pragma once
// QuirnM, the viewer module at the front of every self-viewing executable: it reads its own
// file's tail, decodes the text behind it into memory and shows it full-screen.
#include <optional>

#include "viewmod/viewer_state.hpp"

namespace quirn {
class Machine;
}

namespace quirn::viewmod {

// Exit codes: 0 at a normal end, after an emergency exit and after a failed load; 7 without a
// VGA; 8 when the own file's tail is not valid; a run-time error's code. The state must outlive
// the program's exit procedures, which run after this routine has returned or stopped.
int QuirnMMain(Machine& m, ViewerState& s);
// The start-up up to the first screen of the text, with the end procedure installed on the way;
// the exit code when the program ends in it, nullopt when viewing can begin.
std::optional<int> StartViewer(Machine& m, ViewerState& s);

}  // namespace quirn::viewmod
