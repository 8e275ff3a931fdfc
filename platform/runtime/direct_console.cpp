#include "platform/runtime/direct_console.hpp"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host/cp437.hpp"

namespace quirn {

std::unique_ptr<DirectConsole> DirectConsole::Open(const std::string& tty_path, std::string& error) {
  const int fd = ::open(tty_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = "no terminal to write to (" + tty_path + ": " + std::strerror(errno) + ")";
    return nullptr;
  }
  if (!::isatty(fd)) {
    ::close(fd);
    error = "no terminal to write to (" + tty_path + " is not a terminal)";
    return nullptr;
  }
  termios saved{};
  ::tcgetattr(fd, &saved);
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_oflag &= static_cast<tcflag_t>(~ONLCR);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(fd, TCSANOW, &raw);
  return std::unique_ptr<DirectConsole>(new DirectConsole(fd, &saved));
}

struct DirectConsole::Saved {
  termios mode;
};

DirectConsole::DirectConsole(int fd, const void* saved_termios)
    : fd_(fd), saved_(std::make_unique<Saved>(Saved{*static_cast<const termios*>(saved_termios)})) {}

DirectConsole::~DirectConsole() {
  ::tcsetattr(fd_, TCSANOW, &saved_->mode);
  ::close(fd_);
}

void DirectConsole::Write(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (uint8_t b : bytes) {
    if (b == 0x07 || b == 0x08 || b == 0x09 || b == 0x0A || b == 0x0D)
      out += static_cast<char>(b);
    else
      AppendUtf8(out, Cp437ToUnicode(b));
  }
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::write(fd_, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

int DirectConsole::ReadKey() {
  uint8_t c = 0;
  ssize_t n;
  do n = ::read(fd_, &c, 1);
  while (n < 0 && errno == EINTR);
  return n == 1 ? c : -1;
}

}  // namespace quirn
