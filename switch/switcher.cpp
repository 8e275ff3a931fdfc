#include "switch/switcher.hpp"

#include "switch/image_layout.hpp"
#include "switch/resident_code.hpp"
#include "switch/run_program.hpp"
#include "switch/swap_records.hpp"

namespace quirn::switcher {

Switcher::Switcher(Machine& machine) : m(machine), dos(machine, machine.runtime.PspSegment()) {
  // The image the switcher needs in its own block: without it DOS could not have loaded it.
  if (Mcb{m.memory, static_cast<uint16_t>(dos.psp() - 1)}.Size() < layout::kImageEnd / 16) m.runtime.RunError(203);
  critical_error_routine = m.callbacks.Register([this](Machine&, Registers& r) {
    critical_error = true;
    r.set_al(0);  // ignore
  });
  LoadResidentCode(*this);
  SaveStartupVectors(*this);
}

Switcher::~Switcher() {
  // A way out between creating the swap file and reading it back (a run-time error stop)
  // must not leave the switcher's memory lying in it.
  if (!swap_file_name.empty()) m.dos.Delete(swap_file_name);
}

}  // namespace quirn::switcher
