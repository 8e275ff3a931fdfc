#pragma once
// The DOS build's `Machine` and `Runtime`: what the viewer's PC interface (viewmod/pc.hpp) keeps
// per run on the real machine. There is one of each per program run.
#include <cstdint>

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

  // Test aid (/CELLS on the command line): F12 is kept from the viewer; each press writes the
  // screen to CELLS<n>.TXT at the next busy-wait pass.
  bool cells_on_key = false;
  volatile bool cells_wanted = false;
  uint8_t cells_written = 0;
};

}  // namespace quirn
