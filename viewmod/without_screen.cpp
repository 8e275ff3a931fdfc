#include "viewmod/without_screen.hpp"

#include "viewmod/module_loading.hpp"
#include "viewmod/pc.hpp"

namespace quirn::viewmod {

namespace {
constexpr int kLoadFailed = 1;
}  // namespace

std::optional<int> ViewWithoutScreen(Machine& m, ViewerState& s) {
  const bool to_output = pc::OutputIsRedirected(m);
  if (!to_output && !pc::NothingToShowOn(m)) return std::nullopt;
  if (!ReadModuleTail(m, s)) return std::nullopt;
  if (!to_output) return pc::NoteNothingToShowOn(m);
  // Nothing of a text that cannot be decoded whole reaches the output, only the message.
  const bool loaded = LoadText(m, s);
  if (loaded)
    pc::WriteBytes(m, s.view.TextBuffer, s.file.TextSize);
  else
    pc::WriteLn(m, "Error loading/decrunching text!");
  ReleaseText(m, s);
  return loaded ? 0 : kLoadFailed;
}

}  // namespace quirn::viewmod
