#include "tests/support/pseudo_terminal.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace quirn::test {

bool OpenPseudoTerminal(int& master, std::string& slave, termios& initial) {
  master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return false;
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::tcgetattr(master, &initial) != 0) {
    ::close(master);
    master = -1;
    return false;
  }
  slave = ::ptsname(master);
  initial.c_oflag &= static_cast<tcflag_t>(~OPOST);
  return ::tcsetattr(master, TCSANOW, &initial) == 0;
}

}  // namespace quirn::test
