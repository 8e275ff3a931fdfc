#include "viewmod/without_screen.hpp"

#include <memory>
#include <string_view>

#include "platform/machine.hpp"
#include "viewmod/module_loading.hpp"
#include "viewmod/viewer_state.hpp"

namespace quirn::viewmod {

namespace {

constexpr int kLoadFailed = 1;

// The text's block goes back however the writing ends, a run-time error stop included, as the
// end procedure gives it back on a screen.
struct TextRelease {
  Machine& m;
  ViewerState& s;
  ~TextRelease() { ReleaseText(m, s); }
};

}  // namespace

std::optional<int> ViewWithoutScreen(Machine& m) {
  const bool to_output = m.ScreenIsOutput();
  if (!to_output && !m.NothingToShowOn()) return std::nullopt;
  const auto state = std::make_unique<ViewerState>();
  ViewerState& s = *state;
  if (!ReadModuleTail(m, s)) return std::nullopt;
  if (!to_output) {
    m.HostNote(Machine::kNothingToShowOnMessage);
    return Machine::kNothingToShowOnExitCode;
  }
  const TextRelease release{m, s};
  // Nothing of a text that cannot be decoded whole reaches the output, only the message.
  if (!LoadText(m, s)) {
    m.runtime.WriteLn("Error loading/decrunching text!");
    return kLoadFailed;
  }
  m.runtime.Write(std::string_view(reinterpret_cast<const char*>(s.view.TextBuffer.Near()), s.file.TextSize));
  return 0;
}

}  // namespace quirn::viewmod
