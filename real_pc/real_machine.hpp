#pragma once
// The DOS build's `Machine` and `Runtime`: what the viewer's PC interface (viewmod/pc.hpp) keeps
// per run on the real machine. There is one of each per program run.
#include <cstdint>

#include "real_pc/key_taps.hpp"
#include "viewmod/pc.hpp"

namespace quirn {

class Runtime {
 public:
  // The I/O result of the first failed file operation since it was last taken (0 = none).
  uint16_t pending_io = 0;
};

class Machine {
 public:
  Runtime runtime;
  // The full path DOS started the program from.
  char own_path[128] = {};

  // The viewer's keyboard routine, entered through the keyboard entry (pc::RoutineEntry).
  pc::RoutineBody keyboard_body = nullptr;
  void* keyboard_context = nullptr;
  pc::RoutineBody mouse_body = nullptr;
  void* mouse_context = nullptr;

  // Keyboard codes on their way to the viewer's keyboard routine (real_pc/key_taps.hpp). While
  // one is handed to it, its read of the keyboard's port gives that code and its end of
  // interrupt is left out (the entry sends the one the interrupt needs). A routine that chains
  // to the BIOS's (which reads the port itself) gets every code at once, as it comes.
  real_pc::KeyTaps taps;
  uint32_t frames = 0;
  bool in_retrace = false;
  bool handing_code = false;
  uint8_t code_handed = 0;
  bool keyboard_chains = false;

  // Test aid (/CELLS on the command line): F12 is kept from the viewer; each press writes the
  // screen to CELLS<n>.TXT at the next busy-wait pass.
  bool cells_on_key = false;
  volatile bool cells_wanted = false;
  uint8_t cells_written = 0;
};

}  // namespace quirn
