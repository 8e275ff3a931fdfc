#pragma once
// The lines of SWITCH.INI and what each one does to the menu choice.
#include <string_view>
#include <vector>

#include "common/short_string.hpp"
#include "switch/switch_state.hpp"

namespace quirn::switcher {

// A line ends at CR (an LF right after it is skipped); Ctrl-Z ends the text. Each line keeps
// at most 255 characters, the rest of a longer one is skipped.
std::vector<ShortString> SplitMenuLines(std::string_view text);

// Reads menu lines in file order until the entry whose number is the key code.
class MenuReader {
 public:
  explicit MenuReader(MenuChoice& choice) : c_(choice) {}
  // Applies the line (its flags, an M or P line); true when it is the chosen entry.
  bool Feed(ShortString line);
  // Takes CommandText from the chosen entry or, without one, from the last line read, and
  // splits it into ProgramName and ParameterText.
  void Finish();

 private:
  enum class Kind { kNone, kEntry, kMemLine, kParamLine, kOther };
  void ApplyMemLine(std::string_view rest);
  void ApplyParamLine(std::string_view rest);

  MenuChoice& c_;
  Kind last_kind_ = Kind::kNone;
  ShortString last_text_;
};

}  // namespace quirn::switcher
