/*
 * Works out DOS attribute bits from a host file's stat data, its name and an access check.
 */
#include "platform/dos/dos_attributes.hpp"

#include <unistd.h>

#include "platform/dos/dos_services.hpp"

namespace quirn::dos {

bool IsReadOnly(const std::string& host_path, const struct stat& st) {
  // A failed access check for whatever reason, a vanished file included, counts as read-only.
  return (st.st_mode & S_IWUSR) == 0 || ::access(host_path.c_str(), W_OK) != 0;
}

uint8_t HostAttributes(const std::string& host_path, const std::string& name, const struct stat& st) {
  uint8_t attr = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
  if (IsReadOnly(host_path, st)) attr |= kAttrReadOnly;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") attr |= kAttrHidden;
  return attr;
}

}  // namespace quirn::dos
