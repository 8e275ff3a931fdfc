// QuirnM on DOS: the viewer module's main routine over the real machine.
#include "real_pc/dos_file.hpp"
#include "real_pc/dos_runtime.hpp"
#include "real_pc/far_memory.hpp"
#include "real_pc/real_machine.hpp"
#include "viewmod/quirnm.hpp"

namespace quirn::real_pc {

namespace {

// The one machine and viewer state of the run, in the BSS (the stack is small); the state
// outlives the main routine for the exit procedures.
Machine machine;
viewmod::ViewerState state;

// True when the command tail (PSP:80h, length byte first) holds `word`, in any case.
bool CommandTailHas(const char* word) {
  const uint16_t psp = PspSegment();
  const uint8_t length = FarRead8(psp, 0x80);
  uint16_t n = 0;
  while (word[n] != 0) ++n;
  for (uint16_t at = 0; at + n <= length; ++at) {
    uint16_t i = 0;
    while (i < n) {
      uint8_t c = FarRead8(psp, static_cast<uint16_t>(0x81 + at + i));
      if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
      if (c != static_cast<uint8_t>(word[i])) break;
      ++i;
    }
    if (i == n) return true;
  }
  return false;
}

}  // namespace

int ProgramMain() {
  OwnPath(machine.own_path, sizeof machine.own_path);
  machine.cells_on_key = CommandTailHas("/CELLS");
  return viewmod::QuirnMMain(machine, state);
}

}  // namespace quirn::real_pc
