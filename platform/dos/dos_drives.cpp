/*
 * Resolves DOS paths to host paths in stages: a purely lexical absolute form, a check of the
 * folders that ".." steps out of, then a walk down the host tree that matches each part to a real
 * entry. Locate and ChangeDirectory both run these stages in that order and pass on the first DOS
 * error. The current directory of C: lives in the host process, while the other drives keep theirs
 * in the table. DosNameOfHost goes the opposite way, from a host path to the drive whose folder
 * holds it.
 */
#include "platform/dos/dos_drives.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>
#include <vector>

#include "platform/dos/dos_errors.hpp"
#include "platform/dos/dos_path.hpp"
#include "platform/dos/host_dir.hpp"

namespace quirn::dos {

namespace {

// The path made absolute against the current directory and cleaned lexically (no ".", no
// empty parts, a ".." taking its parent with it), links left as they are.
std::string NormalHostPath(const std::string& path) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    char cwd[PATH_MAX];
    // If getcwd fails the path stays relative, and the code below then keeps a leading "..".
    if (::getcwd(cwd, sizeof cwd)) full = std::string(cwd) + "/" + path;
  }
  const bool absolute = !full.empty() && full[0] == '/';
  std::vector<std::string_view> parts;
  // The parts are views into `full`, which must stay unchanged until they are joined.
  const std::string_view all(full);
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find('/', start);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view part = all.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // At the root of an absolute path ".." is dropped: "/a/../../b" gives "/b". A relative
      // "a/../../b" gives "../b", as nothing is known about the folder above.
      if (!parts.empty() && parts.back() != "..") parts.pop_back();
      else if (!absolute) parts.push_back(part);
      continue;
    }
    parts.push_back(part);
  }
  std::string s = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) s += '/';
    s += parts[i];
  }
  return s.empty() ? "." : s;
}

std::vector<std::string> SplitHost(std::string_view rest) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string_view::npos) end = rest.size();
    if (end > start) parts.emplace_back(rest.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The part of `path` below `root`, or nullopt when `root` does not hold it.
std::optional<std::string_view> Below(std::string_view root, std::string_view path) {
  // The root "/" already ends in a separator, so the general boundary test would fail for it.
  // `path` must not be empty here, or substr throws.
  if (root == "/") return path.substr(1);
  if (path.substr(0, root.size()) != root) return std::nullopt;
  if (path.size() == root.size()) return std::string_view();
  // Keeps a shared prefix from counting as containment: "/srv/dosbox" is not below "/srv/dos".
  if (path[root.size()] != '/') return std::nullopt;
  return path.substr(root.size() + 1);
}

bool IsDirectory(const std::string& host) {
  struct stat st {};
  // stat follows links, so a link to a folder counts as one; a failed stat counts as no folder.
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

DriveTable::DriveTable(const Settings& settings) {
  for (const auto& [index, setting] : settings.Drives())
    drives_[index] = Drive{setting.ready ? NormalHostPath(setting.host_root) : std::string(), setting.ready, {}};
  // Without a C: the lowest configured drive becomes current, since the map is ordered by index. A
  // drive that is not ready still exists and can be chosen.
  if (!Exists(current_) && !drives_.empty()) current_ = drives_.begin()->first;
}

bool DriveTable::Ready(int drive) const {
  const auto it = drives_.find(drive);
  return it != drives_.end() && it->second.ready;
}

std::vector<std::string> DriveTable::CurrentParts(int drive) const {
  const auto it = drives_.find(drive);
  if (it == drives_.end() || !it->second.ready) return {};
  if (drive != kDriveC) return it->second.cwd;
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return {};
  // A host directory outside the folder of C: gives no parts, so DOS sees the root as current.
  const auto rest = Below(it->second.root, buf);
  return rest ? SplitHost(*rest) : std::vector<std::string>();
}

uint16_t DriveTable::Absolute(std::string_view path, int& drive, std::vector<std::string>& parts,
                              bool* trailing_separator) const {
  const DosPath p = SplitDosPath(path);
  if (trailing_separator) *trailing_separator = p.trailing_separator && !p.parts.empty();
  drive = p.drive == DosPath::kNoDrive ? current_ : p.drive;
  if (drive == DosPath::kBadDrive) {
    parts.clear();
    return kInvalidDrive;
  }
  const bool exists = Exists(drive);
  // A drive that does not exist has no current directory, so even a relative path is applied to
  // its root.
  parts = ApplyParts(p.absolute || !exists ? std::vector<std::string>() : CurrentParts(drive), p.parts);
  return exists ? kOk : kInvalidDrive;
}

uint16_t DriveTable::CheckFoldersLeft(std::string_view path) const {
  const DosPath p = SplitDosPath(path);
  const int drive = p.drive == DosPath::kNoDrive ? current_ : p.drive;
  if (drive == DosPath::kBadDrive || !Exists(drive)) return kOk;  // Absolute says so
  std::vector<std::string> folders = p.absolute ? std::vector<std::string>() : CurrentParts(drive);
  for (const std::string& part : p.parts) {
    if (part.empty() || part == ".") continue;
    if (part != "..") {
      folders.push_back(part);
      continue;
    }
    // A ".." at the root goes nowhere, so there is no folder to check.
    if (folders.empty()) continue;
    std::string host;
    // Only a missing folder is reported; a drive that is not ready passes here and gets its error
    // from the caller's own HostDir call. For "B\..\C" in \A, the folders A and B are looked up
    // before B is dropped, and C is not checked here.
    if (HostDir(drive, folders, folders.size(), host) == kPathNotFound) return kPathNotFound;
    folders.pop_back();
  }
  return kOk;
}

// `count` must not exceed the number of parts. `host_names` receives the spelling found on the
// host, and after an error `host` may hold a path walked only part of the way.
uint16_t DriveTable::HostDir(int drive, const std::vector<std::string>& parts, size_t count, std::string& host,
                             std::vector<std::string>* host_names) const {
  const auto it = drives_.find(drive);
  if (it == drives_.end()) return kPathNotFound;
  if (!it->second.ready) return kDriveNotReady;
  host = it->second.root;
  if (!IsDirectory(host)) return kDriveNotReady;  // its folder is gone: like a missing medium
  if (host_names) host_names->clear();
  for (size_t i = 0; i < count; ++i) {
    const auto entry = FindHostEntry(host, parts[i]);
    if (!entry) return kPathNotFound;
    host = JoinHost(host, *entry);
    if (!IsDirectory(host)) return kPathNotFound;
    if (host_names) host_names->push_back(*entry);
  }
  return kOk;
}

uint16_t DriveTable::Locate(std::string_view path, Location& loc) const {
  loc = Location{};
  if (path.empty()) return kPathNotFound;
  // A drive that does not exist becomes "path not found" here, while ChangeDirectory passes the
  // invalid drive code on.
  if (Absolute(path, loc.drive, loc.parts) != kOk) return kPathNotFound;
  if (const uint16_t err = CheckFoldersLeft(path)) return err;
  // The root has no last part to leave out, and subtracting from zero would wrap around.
  const size_t dirs = loc.parts.empty() ? 0 : loc.parts.size() - 1;
  if (const uint16_t err = HostDir(loc.drive, loc.parts, dirs, loc.dir)) return err;
  if (loc.IsRoot()) {
    loc.host = loc.dir;
    return kOk;
  }
  loc.name = loc.parts.back();
  loc.entry = FindHostEntry(loc.dir, loc.name);
  // A missing last part is no error: for DATA\NEW.TXT with only a host folder "data", `host` ends
  // in "data/NEW.TXT" and `entry` stays empty, which callers can test.
  loc.host = JoinHost(loc.dir, loc.entry.value_or(loc.name));
  return kOk;
}

uint16_t DriveTable::ChangeDirectory(std::string_view path) {
  if (path.empty()) return kPathNotFound;
  int drive = 0;
  std::vector<std::string> parts;
  if (const uint16_t err = Absolute(path, drive, parts)) return err;
  if (const uint16_t err = CheckFoldersLeft(path)) return err;
  std::string host;
  std::vector<std::string> names;
  if (const uint16_t err = HostDir(drive, parts, parts.size(), host, &names)) return err;
  if (drive == kDriveC) {
    // FromErrno would turn ENOENT into "file not found"; a folder that vanished since the lookup
    // must read as a missing path.
    if (::chdir(host.c_str()) != 0) return errno == ENOENT ? uint16_t{kPathNotFound} : FromErrno(errno);
  } else {
    drives_[drive].cwd = std::move(names);
  }
  return kOk;
}

std::string DriveTable::DosNameOfHost(const std::string& host_path) const {
  const std::string path = NormalHostPath(host_path);
  int best = -1;
  size_t best_len = 0;
  std::vector<std::string> best_parts;
  for (const auto& [index, drive] : drives_) {
    // The root of such a drive is empty and would match every absolute path.
    if (!drive.ready) continue;
    const auto rest = Below(drive.root, path);
    // The longest root wins, so with drives on "/home" and "/home/games" the path "/home/games/x"
    // belongs to the second. For equal roots the lower drive index stays.
    if (!rest || (best >= 0 && drive.root.size() <= best_len)) continue;
    best = index;
    best_len = drive.root.size();
    best_parts = SplitHost(*rest);
  }
  return best < 0 ? host_path : DosForm(best, best_parts);
}

}  // namespace quirn::dos
