#pragma once
// The full-screen terminal display: the text screen drawn on the terminal's alternate screen,
// keys and mouse read from it. The terminal is given back on every way out (TerminalGuard).
#include <memory>
#include <string>

#include "platform/host/display.hpp"
#include "platform/host/terminal_guard.hpp"
#include "platform/host/terminal_keyboard.hpp"
#include "platform/host/terminal_screen.hpp"

namespace quirn::host {

class TerminalDisplay : public Display {
 public:
  // Takes ownership of `fd`, an open terminal. `wheel_keys`: the wheel's notches in the mouse
  // reports are taps of Up and Down.
  TerminalDisplay(int fd, TerminalScreen::Colours colours, bool wheel_keys = true);
  ~TerminalDisplay() override;

  std::string Name() const override { return "terminal"; }
  void Present(const Frame& frame, const TextScanout& text) override;
  bool WantsFrame() const override { return false; }
  void Poll(HostInput& input) override;
  void Tone(double hz) override;
  void Release() override;

  // Takes the terminal: alternate screen, cursor hidden, mouse reports, raw keys.
  bool Acquire();

 private:
  void Send(const std::string& bytes);
  int fd_;
  TerminalGuard guard_;
  TerminalScreen screen_;
  TerminalKeyboard keyboard_;
  std::string out_;
  bool sounding_ = false;
  bool reports_releases_ = false;  // the kitty keyboard protocol is on
};

// The colours a terminal is told to use: true colour where it says it has them.
TerminalScreen::Colours TerminalColoursFromEnvironment();

}  // namespace quirn::host
