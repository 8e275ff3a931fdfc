#pragma once
// Reading the module's own file: its tail, its configuration block and its text.
#include <cstdint>

#include "viewmod/viewer_state.hpp"

namespace quirn {
class Machine;
}

namespace quirn::viewmod {

// Takes the overlay-information block and FileInformation behind the own program image. True
// when every read worked, both magics are right and the file carries a text.
bool ReadModuleTail(Machine& m, ViewerState& s);
// Reads the "QCF1" block (palette, then settings) when it is there, and in every case works
// out the dividers and the settings that must not be 0. True when the block was taken.
bool LoadModuleConfig(Machine& m, ViewerState& s);
// Applied by LoadModuleConfig whatever it read.
void DeriveSettings(ViewerState& s);
// Decodes the text into one block of exactly TextSize bytes and sets the reader over it. A
// stream that delivers more or fewer bytes than TextSize counts as damaged: false.
bool LoadText(Machine& m, ViewerState& s);
// The reader closed and the text's block given back to the heap, when they are there.
void ReleaseText(Machine& m, ViewerState& s);

}  // namespace quirn::viewmod
