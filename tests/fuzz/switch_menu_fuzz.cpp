// SWITCH.INI and the caller's parameters on any bytes: the menu reader picks the entry for a
// key the same whatever the line ends are and whatever follows the chosen entry, and what it
// composes keeps to its field limits.
#include <string>
#include <vector>

#include "platform/memory.hpp"
#include "switch/caller_params.hpp"
#include "switch/menu_lines.hpp"
#include "switch/switch_numbers.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using quirn::ShortString;
using quirn::switcher::MenuChoice;

struct Outcome {
  MenuChoice choice;
  size_t chosen_line = 0;  // 1-based; 0 when no entry matched
};

Outcome ReadMenu(const std::string& text, uint8_t key) {
  Outcome o;
  const std::vector<ShortString> lines = quirn::switcher::SplitMenuLines(text);
  size_t first = 1;
  const auto wait = lines.empty() ? std::nullopt : quirn::switcher::ParseNumber(lines[0].View());
  if (wait) {
    o.choice.WaitTicks = quirn::switcher::Low16(*wait);
  } else {
    first = 0;
  }
  o.choice.KeyCode = key;
  quirn::switcher::MenuReader reader(o.choice);
  for (size_t i = first; i < lines.size(); ++i) {
    if (reader.Feed(lines[i])) {
      o.chosen_line = i + 1;
      break;
    }
  }
  reader.Finish();
  return o;
}

std::string Summary(const MenuChoice& c) {
  return std::to_string(c.WaitTicks) + '|' + c.CommandText.Str() + '|' + c.ProgramName.Str() + '|' +
         c.ParameterText.Str() + '|' + std::to_string(c.SkipCallerParams) + std::to_string(c.PauseAfterRun) +
         std::to_string(c.ClearScreenFirst) + '|' + c.MemParamPrefix.Str() + '|' + std::to_string(c.MemParamOffset) +
         '|' + c.PassedParams.to_string();
}

// The text with an LF behind every lone CR: CR LF ends a line as a lone CR does.
std::string WithCrLfs(const std::string& text) {
  std::string s;
  for (size_t i = 0; i < text.size(); ++i) {
    s += text[i];
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) s += '\n';
  }
  return s;
}

// The text up to the end of its `line`th line, followed by `rest`.
std::string CutAfterLine(const std::string& text, size_t line, const std::string& rest) {
  size_t at = 0;
  for (size_t n = 0; n < line && at < text.size(); ++n) {
    const size_t cr = text.find('\r', at);
    at = cr == std::string::npos ? text.size() : cr + 1;
  }
  return text.substr(0, at) + rest;
}

}  // namespace

// Input: the key code, the menu text up to a NUL byte, then the caller's parameters, each
// ended by a NUL byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quirn::fuzz::Broken;
  if (size < 1 || size > 6000) return -1;
  const std::string all(quirn::fuzz::AsText(data + 1, size - 1));
  const size_t nul = all.find('\0');
  const std::string text = all.substr(0, nul);
  std::vector<std::string> params;
  for (size_t at = nul == std::string::npos ? all.size() : nul + 1; at < all.size();) {
    const size_t end = std::min(all.find('\0', at), all.size());
    params.push_back(all.substr(at, end - at));
    at = end + 1;
  }

  Outcome o = ReadMenu(text, data[0]);
  if (o.choice.CommandText.Length() > quirn::switcher::kCommandTextMax) Broken("CommandText over its limit");
  if (o.choice.MemParamPrefix.Length() > quirn::switcher::kMemParamPrefixMax) Broken("MemParamPrefix over its limit");
  if (Summary(ReadMenu(WithCrLfs(text), data[0]).choice) != Summary(o.choice))
    Broken("CR LF and a lone CR end lines differently");
  if (o.chosen_line != 0 &&
      Summary(ReadMenu(CutAfterLine(text, o.chosen_line, "\r1 X.EXE\r\xFF FOO\r"), data[0]).choice) !=
          Summary(o.choice))
    Broken("lines after the chosen entry changed the choice");

  static const quirn::Memory memory;  // memory parameters point into zeros
  if (!o.choice.SkipCallerParams) quirn::switcher::AppendCallerParams(memory, o.choice, params);
  if (o.choice.ParameterText.Length() > quirn::switcher::kParameterTextMax) Broken("ParameterText over its limit");
  return 0;
}
