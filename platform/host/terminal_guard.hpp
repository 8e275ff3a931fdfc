#pragma once
// Puts a terminal into the mode a display needs and guarantees that it gets its own mode (and
// whatever the display changed on the screen) back on every way out: Restore, destruction, and
// the signals that end a process (which are then raised again with the action they had).
#include <termios.h>

#include <string>

namespace quirn::host {

class TerminalGuard {
 public:
  // `fd` stays owned by the caller. `restore` is written to the terminal when the mode is given
  // back (leave the alternate screen, show the cursor, ...).
  explicit TerminalGuard(int fd);
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

  // Raw keys: no echo, no line editing, no signal keys (Ctrl+C is a key of the program), reads
  // that return at once. `restore` is written when the terminal is given back. False when the
  // terminal refuses the mode.
  bool Enter(const std::string& restore);
  // What is written when the terminal is given back, from now on. False when too long.
  bool SetRestore(const std::string& restore);
  // Gives the terminal its own mode back; nothing when not entered.
  void Restore();
  bool Entered() const { return slot_ >= 0; }

 private:
  int fd_;
  int slot_ = -1;
};

}  // namespace quirn::host
