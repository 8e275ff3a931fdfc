#pragma once
// A pseudo-terminal for tests of the direct-to-screen console: the program opens the slave side
// as its terminal, the test plays the user at the master.
#include <termios.h>

#include <atomic>
#include <string>
#include <string_view>

namespace quirn::test {

class PseudoTerminal {
 public:
  // Output arrives exactly as written (no LF made CR LF).
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& SlavePath() const { return slave_; }
  int Master() const { return master_; }
  termios Mode() const;
  bool Echoes() const { return (Mode().c_lflag & ECHO) != 0; }

  // What the terminal shows up to and including `marker` (or all until 5 s without data).
  std::string ShownUpTo(std::string_view marker);
  // Everything shown so far: writes an end mark through the slave behind it, then reads up to
  // the mark, so nothing that was written before is missed.
  std::string ShownSoFar();
  void Type(std::string_view keys);
  // Ends the terminal: a reader at the slave sees the end; nothing is shown afterwards.
  void HangUp();

 private:
  std::atomic<int> master_ = -1;  // a test may hang up while a program thread still reads
  std::string slave_;
};

}  // namespace quirn::test
