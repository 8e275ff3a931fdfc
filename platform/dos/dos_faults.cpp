/*
 * Reads the fault settings and decides whether a file's full DOS name matches a fault pattern.
 */
#include "platform/dos/dos_faults.hpp"

#include "platform/dos/dos_path.hpp"
#include "platform/dos/dos_wildcard.hpp"

namespace quirn::dos {

FaultSettings::FaultSettings(const Settings& s)
    : fail_read(UpperAscii(s.Get("FAIL_READ").value_or(""))),
      fail_write(UpperAscii(s.Get("FAIL_WRITE").value_or(""))) {
  // Without the setting disk_room stays empty, which is distinct from a limit of 0 bytes.
  if (s.Get("DISK_FULL_AFTER")) disk_room = s.GetNumber("DISK_FULL_AFTER", 0);
}

bool FaultSettings::Names(const std::string& pattern, const std::string& full_name) {
  if (pattern.empty() || full_name.empty()) return false;
  const size_t cut = full_name.find_last_of('\\');
  const std::string name = full_name.substr(cut + 1);
  std::string p = pattern;
  for (char& c : p)
    if (c == '/') c = '\\';
  const size_t pcut = p.find_last_of("\\:");
  if (pcut == std::string::npos) return MatchesWildcard(p, name);
  if (!EqualNoCase(p.substr(0, pcut + 1), full_name.substr(0, cut + 1))) return false;
  return MatchesWildcard(p.substr(pcut + 1), name);
}

}  // namespace quirn::dos
