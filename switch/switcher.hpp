#pragma once
// The switcher's context for one program run: the machine, its DOS calls on the switcher's
// own memory, the host-side state, and the callback addresses of its interrupt routine and of
// the resident code that it copies into the resident area.
#include <string>

#include "platform/machine.hpp"
#include "switch/service_calls.hpp"
#include "switch/switch_state.hpp"

namespace quirn::switcher {

struct Switcher {
  explicit Switcher(Machine& machine);

  Machine& m;
  ServiceCalls dos;
  MenuChoice choice;
  RunModule run;
  // The swap file while it exists, so that every way out removes it.
  std::string swap_file_name;

  // Set by the critical-error routine while a path is checked.
  bool critical_error = false;
  FarPtr critical_error_routine;
  // Host routines behind the resident code.
  FarPtr resident_entry;
  FarPtr recreate_block;

  ~Switcher();
  Switcher(const Switcher&) = delete;
  Switcher& operator=(const Switcher&) = delete;
};

}  // namespace quirn::switcher
