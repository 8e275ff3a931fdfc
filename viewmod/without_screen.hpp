#pragma once
// The viewer started from the host where it has no screen to show its text on. Host-only, as
// main.cpp is: the viewer's own sources know nothing of pipes, files or host displays.
#include <optional>

namespace quirn {
class Machine;
}

namespace quirn::viewmod {

// With standard output a pipe or a file instead of a screen, the text goes there byte for
// byte as stored (exit code 0); with no window, terminal or input to come the viewer ends at
// once (exit code 1). Either way only once the own file is known to carry a text: a damaged
// file is reported by the start-up as always. nullopt when there is a screen.
std::optional<int> ViewWithoutScreen(Machine& m);

}  // namespace quirn::viewmod
