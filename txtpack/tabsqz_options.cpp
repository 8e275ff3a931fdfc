/*
 * Applies the options to the state in turn, so a later one overrides an earlier one of its kind:
 * /C /L leaves LF.
 */
#include "txtpack/tabsqz_options.hpp"

#include "common/string_helpers.hpp"

namespace quirn::txtpack {

std::optional<std::string> ReadOptions(const std::vector<std::string>& options, TabSqzState& state) {
  for (const std::string& param : options) {
    const ShortString option = UpperCaseCopy(ShortString(param));
    if (option.Length() != 2 || option.At(1) != '/') return "Unknown option: " + option.Str();
    const char c = option.At(2);
    if (c == 'C') {
      state.LineEndMode = kCrOnly;
    } else if (c == 'L') {
      state.LineEndMode = kLfOnly;
    } else {
      state.Level = static_cast<uint8_t>(static_cast<uint8_t>(c) - '0');
      // Level is unsigned, so a character below '0' wraps and fails here too: '.' gives 46 - 48,
      // stored as 254.
      if (state.Level > 3) return std::string("Unknown compression-level: ") + c;
    }
  }
  return std::nullopt;
}

}  // namespace quirn::txtpack
