#pragma once
// Make and break codes for keys that a terminal reports only as pressed. A pressed key is held
// (its modifiers around it) until it has not arrived again for a while: the terminal's own
// repeats of a held key keep it down, so the keyboard model's typematic repeats it as a real
// held key would; another key, or silence, releases it.
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host/terminal_input.hpp"

namespace quirn::host {

class TerminalKeyHold {
 public:
  using Clock = std::chrono::steady_clock;
  // A tap stays down this long: longer than a frame, so that a program that looks at the key
  // state once per frame sees it, and shorter than the typematic delay, so that it does not
  // repeat.
  static constexpr std::chrono::milliseconds kTapHold{100};
  // Once the terminal repeats the key, the gap after which it counts as released; terminals
  // repeat 10 to 50 times a second.
  static constexpr std::chrono::milliseconds kRepeatGap{150};

  // `same_burst`: the key came in the same read as the one before, so it is typed again (text
  // pasted or keys typed ahead) rather than repeated by the terminal.
  void Press(const TerminalKey& key, Clock::time_point now, bool same_burst, std::vector<uint8_t>& out);
  // Releases the held key when its time is up.
  void Expire(Clock::time_point now, std::vector<uint8_t>& out);
  void ReleaseAll(std::vector<uint8_t>& out);
  bool Holding() const { return held_.has_value(); }

 private:
  std::optional<TerminalKey> held_;
  Clock::time_point release_at_{};
};

}  // namespace quirn::host
