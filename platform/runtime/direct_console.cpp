#include "platform/runtime/direct_console.hpp"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host/cp437.hpp"

namespace quirn {

namespace {

// The terminal's own mode comes back however the read ends.
class KeyMode {
 public:
  explicit KeyMode(int fd) : fd_(fd), changed_(::tcgetattr(fd, &saved_) == 0) {
    if (!changed_) return;
    termios key = saved_;
    // One byte at a time, not shown. Enter gives CR, as the PC's keyboard does. Ctrl+C and the
    // other signal keys arrive as their bytes: a signal now would end the program with the
    // terminal left in this mode.
    key.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    key.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON));
    key.c_cc[VMIN] = 1;
    key.c_cc[VTIME] = 0;
    changed_ = ::tcsetattr(fd, TCSANOW, &key) == 0;
  }
  ~KeyMode() {
    if (changed_) ::tcsetattr(fd_, TCSANOW, &saved_);
  }
  KeyMode(const KeyMode&) = delete;
  KeyMode& operator=(const KeyMode&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool changed_;
};

}  // namespace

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
  return std::unique_ptr<DirectConsole>(new DirectConsole(fd, fd, true));
}

std::unique_ptr<DirectConsole> DirectConsole::OpenOrStandardStreams(const std::string& tty_path) {
  std::string error;
  if (auto terminal = Open(tty_path, error)) return terminal;
  return std::unique_ptr<DirectConsole>(new DirectConsole(STDERR_FILENO, STDIN_FILENO, false));
}

DirectConsole::~DirectConsole() {
  if (owned_) ::close(out_fd_);
}

void DirectConsole::Write(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (uint8_t b : bytes) AppendScreenByte(out, b);
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::write(out_fd_, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone: nothing left to show the text on
    done += static_cast<size_t>(n);
  }
}

int DirectConsole::ReadKey() {
  const KeyMode mode(in_fd_);
  uint8_t c = 0;
  ssize_t n;
  do n = ::read(in_fd_, &c, 1);
  while (n < 0 && errno == EINTR);
  return n == 1 ? c : -1;
}

}  // namespace quirn
