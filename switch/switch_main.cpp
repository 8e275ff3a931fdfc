#include "switch/switch_main.hpp"

#include "common/string_helpers.hpp"
#include "platform/machine.hpp"
#include "platform/runtime/binary_file.hpp"
#include "switch/caller_params.hpp"
#include "switch/console_steps.hpp"
#include "switch/menu_lines.hpp"
#include "switch/run_program.hpp"
#include "switch/switch_numbers.hpp"
#include "switch/switcher.hpp"
#include "platform/dos/dos_kernel.hpp"

namespace quirn::switcher {

namespace {

// The whole menu file; a failure to open or read it is the run-time error stop.
std::string ReadMenuFile(Machine& m, const std::string& name) {
  BinaryFile f(m);
  f.Assign(name);
  const uint8_t mode = m.runtime.file_mode;
  m.runtime.file_mode = 0;
  f.Reset();
  // Restored before the error check, so a failed open does not leave read-only mode behind.
  m.runtime.file_mode = mode;
  m.runtime.CheckIO();
  std::string text;
  char buf[4096];
  for (;;) {
    uint32_t got = 0;
    f.BlockRead(buf, sizeof buf, &got);
    m.runtime.CheckIO();
    if (got == 0) break;
    text.append(buf, got);
  }
  f.Close();
  m.runtime.CheckIO();
  return text;
}

}  // namespace

int SwitchMain(Machine& m, const std::vector<std::string>& args) {
  Switcher s(m);
  MenuChoice& c = s.choice;
  c.ParameterText = ShortString();
  c.MemParamPrefix = ShortString();

  const ShortString dir = ProgramDirectory(ShortString(m.runtime.ParamStr(0)));
  const std::vector<ShortString> lines = SplitMenuLines(ReadMenuFile(m, dir.Str() + "SWITCH.INI"));

  size_t first_menu_line = 1;
  const auto wait = lines.empty() ? std::nullopt : ParseNumber(lines[0].View());
  if (wait) {
    c.WaitTicks = Low16(*wait);
  } else {
    c.WaitTicks = 1;
    first_menu_line = 0;
  }
  c.KeyCode = WaitForKey(m, c.WaitTicks);

  MenuReader reader(c);
  for (size_t i = first_menu_line; i < lines.size(); ++i)
    if (reader.Feed(lines[i])) break;
  reader.Finish();
  if (c.ProgramName.Empty()) return 0;

  if (!c.SkipCallerParams) AppendCallerParams(m.memory, c, args);
  if (c.ClearScreenFirst) ClearScreen(m);
  const uint16_t result = RunProgram(s, c.ProgramName, c.ParameterText);
  // Asked to end while the program ran: the switcher is whole again and its swap storage gone.
  if (const int sig = m.kernel.EndingSignal()) m.runtime.Halt(128 + sig);
  ReportResult(m, result, c.PauseAfterRun);
  return 0;
}

int RunSwitch(Machine& m) { return quirn::RunProgram(m, SwitchMain); }

}  // namespace quirn::switcher
