// Name, drive and directory calls of the DOS services.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_attributes.hpp"
#include "platform/dos/dos_path.hpp"
#include "platform/dos/dos_services.hpp"
#include "platform/dos/dos_services_impl.hpp"

namespace quirn::dos {

uint16_t DosServices::Delete(const std::string& path) {
  Location loc;
  if (const uint16_t err = impl_->drives.Locate(path, loc)) return err;
  if (loc.IsRoot()) return kAccessDenied;
  // A file still being written over this name is what goes; the older file stays untouched.
  if (impl_->handles.DiscardReplacementOf(host::ReplacementFile::TargetOf(loc.host))) return kOk;
  // Tested only after the replacement check, because a new file still being written may have no
  // entry under its name yet.
  if (!loc.entry) return kFileNotFound;
  struct stat st {};
  // stat follows links, so a link to a directory is refused, while a link to a writable regular
  // file loses only the link. If stat fails, as for a dangling link, unlink decides.
  if (::stat(loc.host.c_str(), &st) == 0 &&
      (!S_ISREG(st.st_mode) || IsReadOnly(loc.host, st)))  // devices and FIFOs stay
    return kAccessDenied;
  if (::unlink(loc.host.c_str()) != 0) return FromErrno(errno);
  return kOk;
}

uint16_t DosServices::GetAttributes(const std::string& path, uint8_t& attr) {
  Location loc;
  if (const uint16_t err = impl_->drives.Locate(path, loc)) return err;
  // The root has no entry of its own but does exist. This test also makes the later `*loc.entry`
  // valid, as anything else without an entry has returned by then.
  if (!loc.IsRoot() && !loc.entry) return kFileNotFound;
  struct stat st {};
  if (::stat(loc.host.c_str(), &st) != 0) return errno == ENOENT ? uint16_t{kFileNotFound} : FromErrno(errno);
  attr = HostAttributes(loc.host, loc.IsRoot() ? std::string() : *loc.entry, st);
  return kOk;
}

uint16_t DosServices::SetAttributes(const std::string& path, uint8_t attr) {
  Location loc;
  if (const uint16_t err = impl_->drives.Locate(path, loc)) return err;
  if (!loc.IsRoot() && !loc.entry) return kFileNotFound;
  if (attr & (kAttrDirectory | kAttrVolume)) return kAccessDenied;
  struct stat st {};
  if (::stat(loc.host.c_str(), &st) != 0) return errno == ENOENT ? uint16_t{kFileNotFound} : FromErrno(errno);
  if (S_ISDIR(st.st_mode)) return kAccessDenied;
  // Setting read-only clears all three write bits, but clearing it gives back just the owner's:
  // 0664 becomes 0444, then 0644.
  const mode_t mode = (attr & kAttrReadOnly) ? (st.st_mode & ~0222) : (st.st_mode | S_IWUSR);
  // chmod is skipped when the permission bits already fit, so a request that changes nothing
  // succeeds even on a file the process may not chmod.
  if ((mode & 07777) != (st.st_mode & 07777) && ::chmod(loc.host.c_str(), mode & 07777) != 0) return FromErrno(errno);
  return kOk;
}

uint16_t DosServices::FullPath(const std::string& path, std::string& out) const {
  int drive = 0;
  std::vector<std::string> parts;
  bool trailing = false;
  const uint16_t err = impl_->drives.Absolute(path, drive, parts, &trailing);
  // With neither a drive nor parts there is nothing to expand; any other error still fills `out`
  // below before 3 is returned.
  if (err && parts.empty() && drive < 0) {
    out.clear();
    return kPathNotFound;
  }
  out = DosForm(drive, parts);
  // The root form "C:\" already ends in a separator, so one is added only after a last part.
  if (trailing && !parts.empty()) out += '\\';
  return err ? kPathNotFound : kOk;
}

uint16_t DosServices::HostPath(const std::string& path, std::string& out) const {
  Location loc;
  if (const uint16_t err = impl_->drives.Locate(path, loc)) return err;
  // Set before the existence test, so a caller that gets 2 can still use the path, for example to
  // create the file.
  out = loc.host;
  return loc.IsRoot() || loc.entry ? kOk : kFileNotFound;
}

std::string DosServices::DosNameOfHost(const std::string& host_path) const {
  return impl_->drives.DosNameOfHost(host_path);
}

uint8_t DosServices::CurrentDrive() const { return static_cast<uint8_t>(impl_->drives.current()); }

uint16_t DosServices::SetCurrentDrive(uint8_t drive) {
  if (!impl_->drives.Exists(drive)) return kInvalidDrive;
  impl_->drives.set_current(drive);
  return kOk;
}

uint16_t DosServices::CurrentDirectory(uint8_t drive, std::string& out) const {
  // Drives count from 1 here, unlike in the neighbouring calls: 0 is the current drive and 3
  // becomes index 2, C:.
  const int d = drive == 0 ? impl_->drives.current() : drive - 1;
  if (!impl_->drives.Exists(d)) return kInvalidDrive;
  const std::string full = DosForm(d, impl_->drives.CurrentParts(d));
  // "C:\WORK" gives "WORK"; for a root the string is exactly 3 long, where substr(3) is still
  // valid and yields "".
  out = full.substr(3);  // without "C:\"
  return kOk;
}

uint16_t DosServices::ChangeDirectory(const std::string& path) { return impl_->drives.ChangeDirectory(path); }

bool DosServices::DriveExists(uint8_t drive) const { return impl_->drives.Exists(drive); }

}  // namespace quirn::dos
