// Device control and the handle view that EXEC hands to a child.
#include <sys/stat.h>
#include <sys/statfs.h>

#include <algorithm>

#include "platform/dos/dos_path.hpp"
#include "platform/dos/dos_services.hpp"
#include "platform/dos/dos_services_impl.hpp"
#include "platform/runtime/output_sink.hpp"

namespace quirn::dos {

namespace {

// Host file systems whose files live on another machine.
bool NetworkFileSystem(const struct statfs& fs) {
  // The cast lets values with the top bit set, such as 0xFF534D42, match where long has 32 bits
  // and f_type is signed, since f_type would otherwise be negative.
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x564C:      // NCP
    case 0x5346414F:  // AFS
    case 0x73757245:  // Coda
    case 0x01021997:  // 9P
      return true;
    default:
      return false;
  }
}

// Each character of `letters` stands for one drive, in either case: drive 2 matches "c" or "C". An
// empty list names none.
bool NamedRemote(const std::string& letters, int drive) {
  const char letter = static_cast<char>('A' + drive);
  return std::any_of(letters.begin(), letters.end(),
                     [&](char c) { return UpperAscii(std::string(1, c))[0] == letter; });
}

}  // namespace

void DosServices::UseJobFileTable(JobFileTable* jft) { impl_->handles.UseJobFileTable(jft); }

std::vector<DosServices::Inherited> DosServices::InheritedHandles(Handle count) {
  // A child writes straight to the host descriptors, so text still held in the sink would
  // otherwise appear after the child's own output.
  impl_->console.Flush();
  std::vector<Inherited> out;
  const Handle n = std::min<Handle>(count, impl_->handles.jft().Size());
  for (Handle h = 0; h < n; ++h) {
    const HandleEntry* e = impl_->handles.Find(h);
    if (!e || !e->inherit) continue;
    out.push_back(Inherited{h, e->kind == HandleEntry::Kind::kConsole ? e->std_fd : e->fd});
  }
  return out;
}

uint16_t DosServices::DeviceInformation(Handle h, uint16_t& info) const {
  const HandleEntry* e = impl_->handles.Find(h);
  if (!e) return kInvalidHandle;
  if (e->kind == HandleEntry::Kind::kConsole) {
    info = 0x80D3;  // device, console input and output, special, not at end of input
    return kOk;
  }
  struct stat st {};
  if (::fstat(e->fd, &st) != 0) return FromErrno(errno);
  if (S_ISCHR(st.st_mode) || e->drive < 0) {
    // Bit 2 is set for a character device only, giving 80C4h; an entry without a drive that is
    // something else, such as a pipe, gives 80C0h.
    info = 0x80C0 | (e->drive < 0 && !S_ISCHR(st.st_mode) ? 0 : 0x04);
    return kOk;
  }
  // Bit 7 stays clear, which is what marks a file: one on C: (drive 2) gives 0002h.
  info = static_cast<uint16_t>(e->drive & 0x3F);
  return kOk;
}

uint16_t DosServices::DriveIsRemote(uint8_t drive, bool& remote) const {
  remote = false;
  if (!impl_->drives.Exists(drive)) return kInvalidDrive;
  // Asked before the root is looked up, so a drive in the list is reported remote even when
  // HostDir would fail for it.
  if (NamedRemote(impl_->remote_drives, drive)) {
    remote = true;
    return kOk;
  }
  std::string root;
  if (const uint16_t err = impl_->drives.HostDir(drive, {}, 0, root)) return err;
  struct statfs fs {};
  // A failing statfs counts as local and the call still succeeds.
  remote = ::statfs(root.c_str(), &fs) == 0 && NetworkFileSystem(fs);
  return kOk;
}

uint16_t DosServices::HandleIsRemote(Handle h, bool& remote) const {
  remote = false;
  const HandleEntry* e = impl_->handles.Find(h);
  if (!e) return kInvalidHandle;
  // The console and entries without a drive are valid handles, so they answer "local" and not an
  // error.
  if (e->kind != HandleEntry::Kind::kHost || e->drive < 0) return kOk;
  if (NamedRemote(impl_->remote_drives, e->drive)) {
    remote = true;
    return kOk;
  }
  struct statfs fs {};
  // Asks through the open descriptor, so the answer holds even if the file has since been renamed
  // or removed.
  remote = ::fstatfs(e->fd, &fs) == 0 && NetworkFileSystem(fs);
  return kOk;
}

}  // namespace quirn::dos
