// MakeExecutable: a file written as a program gets the mode bits of a new program.
#include <sys/stat.h>

#include "platform/dos/dos_services.hpp"

namespace quirn::dos {

namespace {

mode_t HostUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

uint16_t DosServices::MakeExecutable(Handle h) {
  const int fd = HostFd(h);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return kInvalidHandle;
  // Execute only where reading is allowed: a private file must not become runnable by others.
  const mode_t read_bits = st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
  const mode_t mode = (st.st_mode & 07777) | ((read_bits >> 2) & ~HostUmask());
  if (::fchmod(fd, mode) != 0) return kAccessDenied;
  return kOk;
}

}  // namespace quirn::dos
