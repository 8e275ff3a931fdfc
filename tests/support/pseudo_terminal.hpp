#pragma once
// Pseudo-terminals for the tests of code that opens a terminal by its path: the code opens the
// slave side, the test plays the user at the master.
#include <termios.h>

#include <string>

namespace quirn::test {

// Opens one whose output passes as written (no LF made CR LF), so the test sees the bytes the
// code sent. `initial` is the slave's mode as opened. False when the system has none to give.
bool OpenPseudoTerminal(int& master, std::string& slave, termios& initial);

}  // namespace quirn::test
