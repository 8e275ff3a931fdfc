/*
 * Gives a test a terminal that a program opens by name, and collects what is written to it. Output
 * is read from the master and handed out once, so ShownSoFar returns only what earlier calls left.
 * HangUp closes the master for good: ShownSoFar is then empty and Type throws.
 */
#include "tests/support/pseudo_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>

namespace quirn::test {

namespace {
constexpr std::string_view kEndMark = "\x01\x02<end of shown text>\x02\x01";
}

PseudoTerminal::PseudoTerminal() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
    throw std::runtime_error("no pseudo-terminal");
  slave_ = ::ptsname(master_);
  termios t = Mode();
  // Otherwise the terminal would turn LF into CR LF, and the tests could not compare exact bytes.
  t.c_oflag &= static_cast<tcflag_t>(~OPOST);
  if (::tcsetattr(master_, TCSANOW, &t) != 0) throw std::runtime_error("tcsetattr failed");
}

PseudoTerminal::~PseudoTerminal() { HangUp(); }

termios PseudoTerminal::Mode() const {
  termios t{};
  ::tcgetattr(master_, &t);
  return t;
}

std::string PseudoTerminal::ShownUpTo(std::string_view marker) {
  std::string got;
  pollfd p{master_, POLLIN, 0};
  // Five seconds is the limit for each wait, not for the whole; after a timeout the result lacks
  // the marker.
  while (got.find(marker) == std::string::npos && ::poll(&p, 1, 5000) > 0) {
    char buf[4096];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

std::string PseudoTerminal::ShownSoFar() {
  // Hung up: nothing is shown any more, and the slave's name may already be another's.
  if (master_ < 0) return {};
  const int fd = ::open(slave_.c_str(), O_WRONLY | O_NOCTTY);
  if (fd < 0) throw std::runtime_error("cannot open " + slave_);
  // The mark queues up behind all earlier output, so reading up to it gets everything without
  // waiting for a timeout.
  const bool written = ::write(fd, kEndMark.data(), kEndMark.size()) == static_cast<ssize_t>(kEndMark.size());
  ::close(fd);
  if (!written) throw std::runtime_error("cannot write to " + slave_);
  std::string shown = ShownUpTo(kEndMark);
  const size_t mark = shown.find(kEndMark);
  if (mark != std::string::npos) shown.erase(mark);
  return shown;
}

void PseudoTerminal::Type(std::string_view keys) {
  if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
    throw std::runtime_error("cannot type");
}

void PseudoTerminal::HangUp() {
  // The exchange leaves a second call, the destructor's included, nothing to close.
  const int fd = master_.exchange(-1);
  if (fd >= 0) ::close(fd);
}

}  // namespace quirn::test
