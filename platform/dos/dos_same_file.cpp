// SameFile: whether two DOS names lead to one host file, through any spelling or link.
#include <sys/stat.h>

#include "platform/dos/dos_services.hpp"

namespace quirn::dos {

uint16_t DosServices::SameFile(const std::string& a, const std::string& b, bool& same) const {
  same = false;
  std::string host_a, host_b;
  struct stat sa {}, sb {};
  if (HostPath(a, host_a) == kOk && HostPath(b, host_b) == kOk && ::stat(host_a.c_str(), &sa) == 0 &&
      ::stat(host_b.c_str(), &sb) == 0) {
    same = sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return kOk;
  }
  std::string full_a, full_b;
  if (const uint16_t err = FullPath(a, full_a)) return err;
  if (const uint16_t err = FullPath(b, full_b)) return err;
  same = full_a == full_b;
  return kOk;
}

}  // namespace quirn::dos
