#pragma once
// Turns the bytes a terminal sends for keys and mouse reports into key and mouse events.
// Most terminals report key presses only, as characters and escape sequences; the modifiers
// that a sequence or a control character implies are part of the event. Terminals that speak
// the kitty keyboard protocol, once asked, report every key (modifiers too) with its press,
// repeat and release.
#include <chrono>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/host/pc_keys.hpp"

namespace quirn::host {

struct TerminalKey {
  PcKey key;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  // A key event of the kitty protocol: exactly this key went down, repeated or went up (its
  // modifiers are keys of their own). Otherwise a press that the terminal does not release.
  enum class Reported { kNo, kDown, kRepeat, kUp } reported = Reported::kNo;
  friend bool operator==(const TerminalKey&, const TerminalKey&) = default;
};

// The terminal's answer to the kitty protocol's query: it can report releases.
struct KittyKeyboardReply {
  friend bool operator==(const KittyKeyboardReply&, const KittyKeyboardReply&) = default;
};

// An SGR mouse report (modes 1000/1002/1006): the cell is 0-based.
struct TerminalMouse {
  int column = 0;
  int row = 0;
  int button = -1;  // 0 left, 1 right, 2 middle; -1 for motion without a button change
  bool down = false;
  int wheel = 0;  // a notch of the wheel: -1 away from the user (up), 1 towards (down)
  friend bool operator==(const TerminalMouse&, const TerminalMouse&) = default;
};

using TerminalEvent = std::variant<TerminalKey, TerminalMouse, KittyKeyboardReply>;

class TerminalInputDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  // How long a lone ESC waits for the rest of a sequence before it counts as the Esc key.
  static constexpr std::chrono::milliseconds kEscTimeout{40};

  // Adds the bytes read at `now`; complete events go to `out`.
  void Feed(std::string_view bytes, Clock::time_point now, std::vector<TerminalEvent>& out);
  // Resolves a sequence begun longer than kEscTimeout ago: ESC alone is Esc, ESC [ is Alt+[.
  void Expire(Clock::time_point now, std::vector<TerminalEvent>& out);
  bool Pending() const { return !pending_.empty(); }
  // The terminal has been asked to report every key with its release (the kitty protocol).
  void SetReportsReleases(bool on) { reports_releases_ = on; }

 private:
  size_t Decode(bool at_timeout, std::vector<TerminalEvent>& out);
  std::string pending_;
  Clock::time_point pending_since_{};
  bool reports_releases_ = false;
};

}  // namespace quirn::host
