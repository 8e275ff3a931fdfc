// The rules that keep a program started from the host from waiting for ever for input that
// cannot come: no window, no terminal, no script events left and, for a console program,
// standard input at its end.
#include <unistd.h>

#include <cstdio>

#include "platform/host/standard_streams.hpp"
#include "platform/machine.hpp"

namespace quirn {

namespace {
constexpr uint64_t kScriptRecheckMicros = 1'000'000;
}  // namespace

bool Machine::InputCanArrive() {
  if (!host_display_ || display_factory_) return true;
  OpenDisplay();
  if (display_->Name() != "headless" || !input_.empty()) return true;
  // A full-screen program takes its keys from the display alone, and a headless one brings
  // none: what standard input may still bring reaches only a console program.
  if (full_screen_) return false;
  return !host::InputAtEnd(STDIN_FILENO);
}

bool Machine::NothingToShowOn() { return full_screen_ && !InputCanArrive(); }

void Machine::HostNote(std::string_view text) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

void Machine::CheckScriptEnd(uint64_t now) {
  const uint64_t due = script_last_event_ + kScriptGraceMicros;
  if (stopped_ || !host_display_ || !clock->IsVirtual()) {
    next_script_check_ = UINT64_MAX;
  } else if (now < due) {
    next_script_check_ = due;
  } else if (InputCanArrive()) {
    next_script_check_ = now + kScriptRecheckMicros;
  } else {
    stopped_ = true;
    next_script_check_ = UINT64_MAX;
    HostNote("QUIRN_INPUT: the last event of '" + script_path_ +
             "' was 60 s of machine time ago and no other input can come: program stopped");
    runtime.Halt(kScriptEndedExitCode);
  }
}

}  // namespace quirn
