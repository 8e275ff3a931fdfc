#pragma once
// The writers of the swap image into the medium that PrepareSwap claimed.
#include <cstdint>

namespace quirn::switcher {

struct Switcher;
struct BlockDescriptor;

// Describes the switcher's own block: its saved part behind the resident area.
void SetOwnDescriptor(Switcher& s, BlockDescriptor d);
// Writes the swap image; 0, or 0501h/0502h with the storage released.
uint16_t WriteSwapImage(Switcher& s);

}  // namespace quirn::switcher
