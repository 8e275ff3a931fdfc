/*
 * Judges a descriptor by its type and state, without consuming input, to tell whether it is a pipe
 * or file and whether its input has ended.
 */
#include "platform/host/standard_streams.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quirn::host {

bool IsPipeOrFile(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode));
}

bool InputAtEnd(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_WRONLY) return true;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) return true;
  if (S_ISREG(st.st_mode)) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    return at < 0 || at >= st.st_size;
  }
  if (S_ISCHR(st.st_mode)) {
    struct stat null {};
    // Compared by device number, so the null device counts as ended under any name, while a
    // terminal does not.
    return !::isatty(fd) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && null.st_rdev == st.st_rdev;
  }
  // A pipe or socket: readable with nothing to read is its end; quiet means it is still open.
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  if (p.revents & (POLLERR | POLLNVAL)) return true;
  int waiting = 0;
  // Looked at before POLLHUP, so bytes left in a pipe whose writer has closed still count as
  // input.
  if (p.revents & POLLIN) return ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting == 0;
  return (p.revents & POLLHUP) != 0;
}

}  // namespace quirn::host
