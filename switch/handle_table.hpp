#pragma once
// Putting the switcher's handles back after the redirections and the run.
#include <cstdint>

namespace quirn {
class Machine;
}

namespace quirn::switcher {

// Points every redirected standard handle back at its saved duplicate, closes the redirection
// files and duplicates (they sit in entries 5 to 10), then restores the whole handle table, its
// count and pointer from the resident area's copies.
void PutBackHandles(Machine& m, uint16_t psp);

}  // namespace quirn::switcher
