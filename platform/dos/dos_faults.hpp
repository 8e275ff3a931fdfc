#pragma once
// Faults that tests switch on through the settings, so that the failure paths of programs can
// be reached:
//
//   QUIRN_DISK_FULL_AFTER  bytes by which files may still grow, on all drives together; a write
//                          that would grow them further stops short, as DOS reports a full disk
//   QUIRN_FAIL_READ        a DOS name (wildcards allowed in its last part): reads of a file of
//   QUIRN_FAIL_WRITE       that name fail with 30 (read fault) / 29 (write fault). A name with
//                          a drive or "\" is compared as a full path, else only the last part.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/settings.hpp"

namespace quirn::dos {

struct FaultSettings {
  explicit FaultSettings(const Settings& s);

  std::optional<uint64_t> disk_room;  // what is left of QUIRN_DISK_FULL_AFTER
  std::string fail_read;
  std::string fail_write;

  // Whether `full_name` (a full DOS path, upper-cased) is named by `pattern`.
  static bool Names(const std::string& pattern, const std::string& full_name);
};

}  // namespace quirn::dos
