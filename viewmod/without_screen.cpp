#include "viewmod/without_screen.hpp"

#include <string_view>

#include "platform/machine.hpp"
#include "viewmod/module_loading.hpp"

namespace quirn::viewmod {

namespace {
constexpr int kLoadFailed = 1;
}  // namespace

std::optional<int> ViewWithoutScreen(Machine& m, ViewerState& s) {
  const bool to_output = m.ScreenIsOutput();
  if (!to_output && !m.NothingToShowOn()) return std::nullopt;
  if (!ReadModuleTail(m, s)) return std::nullopt;
  if (!to_output) {
    m.HostNote(Machine::kNothingToShowOnMessage);
    return Machine::kNothingToShowOnExitCode;
  }
  // Nothing of a text that cannot be decoded whole reaches the output, only the message.
  if (!LoadText(m, s)) {
    m.runtime.WriteLn("Error loading/decrunching text!");
    return kLoadFailed;
  }
  m.runtime.Write(std::string_view(reinterpret_cast<const char*>(s.TextBuffer), s.TextSize));
  return 0;
}

}  // namespace quirn::viewmod
