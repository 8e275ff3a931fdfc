/*
 * Wraps the system calls on a terminal's descriptor, retrying interrupted reads and writes and
 * reporting failure only through -1, an early return or a default size.
 */
#include "platform/host/terminal_io.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace quirn::host {

int OpenTerminal(const std::string& path) {
  // O_NOCTTY keeps the opened terminal from becoming the controlling one of this process.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (!::isatty(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

void ReadAvailable(int fd, std::string& out) {
  pollfd p{fd, POLLIN, 0};
  // Polling with a zero timeout before each read keeps the read from blocking.
  while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
    char buf[256];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    out.append(buf, static_cast<size_t>(n));
  }
}

void TerminalSize(int fd, int& columns, int& rows) {
  winsize ws{};
  // A size of 0 counts as unknown.
  if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    columns = ws.ws_col;
    rows = ws.ws_row;
  } else {
    columns = 80;
    rows = 25;
  }
}

}  // namespace quirn::host
