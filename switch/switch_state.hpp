#pragma once
// The switcher's module state that lives in host memory: the driver's menu choice, the run
// module's command processor and redirection targets. What the resident run needs after the
// switcher's memory is gone (the save area, the swap control record, the descriptors) is kept
// in the switcher's own DOS memory instead (image_layout.hpp).
#include <array>
#include <bitset>
#include <cstdint>

#include "common/short_string.hpp"

namespace quirn::switcher {

struct MenuChoice {
  int16_t WaitTicks = 1;
  uint8_t KeyCode = 0;
  ShortString CommandText;    // at most 80 characters
  ShortString ProgramName;
  ShortString ParameterText;  // at most 128 characters
  bool SkipCallerParams = false;
  bool PauseAfterRun = false;
  bool ClearScreenFirst = false;
  ShortString MemParamPrefix;  // at most 80 characters, upper case
  int16_t MemParamOffset = 0;
  std::bitset<72> PassedParams = DefaultPassedParams();

  static std::bitset<72> DefaultPassedParams() {
    std::bitset<72> s;
    for (int i = 1; i <= 64; ++i) s.set(static_cast<size_t>(i));
    return s;
  }
};

constexpr size_t kCommandTextMax = 80;
constexpr size_t kParameterTextMax = 128;
constexpr size_t kMemParamPrefixMax = 80;

// The three redirection targets of one run; an empty string is no redirection.
struct RedirectionTargets {
  std::array<ShortString, 3> target;  // input, output, error output; ">" leads when appending
  void Clear() { target = {}; }
};

struct RunModule {
  ShortString ShellPath;
  ShortString ShellOptions;
  RedirectionTargets redirections;
};

}  // namespace quirn::switcher
