// Find first / find next of the DOS services.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos/dos_attributes.hpp"
#include "platform/dos/dos_path.hpp"
#include "platform/dos/dos_services.hpp"
#include "platform/dos/dos_services_impl.hpp"
#include "platform/dos/dos_time.hpp"
#include "platform/dos/dos_wildcard.hpp"
#include "platform/dos/host_dir.hpp"

namespace quirn::dos {

namespace {

// Whether the entry is one the mask asks for. Only regular files and directories are shown:
// sockets, pipes and devices have no place in a DOS directory.
bool Wanted(const std::string& host_dir, const std::string& name, uint8_t mask) {
  struct stat st {};
  if (::stat(JoinHost(host_dir, name).c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return false;
  const uint8_t attr = HostAttributes(JoinHost(host_dir, name), name, st);
  if ((attr & kAttrDirectory) && !(mask & kAttrDirectory)) return false;
  if ((attr & kAttrHidden) && !(mask & kAttrHidden)) return false;
  return true;
}

// "." and ".." first, as DOS keeps them, then by the name DOS shows.
bool FindOrder(const std::string& a, const std::string& b) {
  const bool a_dots = a == "." || a == "..";
  const bool b_dots = b == "." || b == "..";
  if (a_dots != b_dots) return a_dots;
  const std::string ua = UpperAscii(a), ub = UpperAscii(b);
  return ua != ub ? ua < ub : a < b;
}

}  // namespace

uint16_t DosServices::FindFirst(const std::string& pattern, uint8_t attr_mask, FindData& data) {
  data = FindData{};
  const DriveTable& drives = impl_->drives;
  int drive = 0;
  std::vector<std::string> parts;
  if (drives.Absolute(pattern, drive, parts) != kOk) return kPathNotFound;
  if (const uint16_t err = drives.CheckFoldersLeft(pattern)) return err;
  const bool names_dir = SplitDosPath(pattern).parts.empty() || IsSeparator(pattern.back()) || parts.empty();
  const size_t dirs = names_dir ? parts.size() : parts.size() - 1;
  std::string host_dir;
  if (const uint16_t err = drives.HostDir(drive, parts, dirs, host_dir)) return err;
  if (attr_mask == kAttrVolume || names_dir) return kNoMoreFiles;  // no volume labels here
  const std::string& name = parts.back();

  std::vector<std::string> found;
  if (!HasWildcards(name)) {
    if (auto entry = FindHostEntry(host_dir, name)) found.push_back(*entry);
  } else {
    const auto entries = ListHostDir(host_dir);
    if (!entries) return FromErrno(errno);
    for (const std::string& entry : *entries)
      if (MatchesWildcard(name, entry)) found.push_back(entry);
    if ((attr_mask & kAttrDirectory) && dirs > 0)
      for (const char* dots : {".", ".."})
        if (MatchesWildcard(name, dots)) found.emplace_back(dots);
  }
  std::erase_if(found, [&](const std::string& n) { return !Wanted(host_dir, n, attr_mask); });
  std::sort(found.begin(), found.end(), FindOrder);
  std::reverse(found.begin(), found.end());  // the next entry is taken from the back

  data.host_dir = host_dir;
  data.pending = std::move(found);
  data.attr_mask = attr_mask;
  return FindNext(data);
}

uint16_t DosServices::FindNext(FindData& data) {
  while (!data.pending.empty()) {
    const std::string name = std::move(data.pending.back());
    data.pending.pop_back();
    const std::string host = JoinHost(data.host_dir, name);
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) continue;  // gone since the search began
    data.attr = HostAttributes(host, name, st);
    const DosDateTime stamp = ToDosDateTime(st.st_mtime);
    data.date = stamp.date;
    data.time = stamp.time;
    data.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF));
    data.name = UpperAscii(name);
    return kOk;
  }
  return kNoMoreFiles;
}

}  // namespace quirn::dos
