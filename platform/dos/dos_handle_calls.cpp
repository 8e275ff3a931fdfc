// Handle calls of the DOS services: open, create, read, write, seek, close, duplicate.
#include "platform/dos/dos_services.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/dos/dos_attributes.hpp"
#include "platform/dos/dos_faults.hpp"
#include "platform/dos/dos_path.hpp"
#include "platform/dos/dos_services_impl.hpp"
#include "platform/dos/dos_wildcard.hpp"
#include "platform/runtime/output_sink.hpp"

namespace quirn::dos {

namespace {

enum class Device { kNone, kNull, kConsole };

// DOS finds its character devices in every directory and whatever the extension.
Device DeviceNamed(const std::string& name) {
  const std::string base = UpperAscii(name.substr(0, name.find('.')));
  if (base == "CON") return Device::kConsole;
  for (const char* dev : {"NUL", "AUX", "PRN", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3"})
    if (base == dev) return Device::kNull;
  return Device::kNone;
}

int OpenFlags(Access access) {
  switch (access) {
    case Access::kRead:
      return O_RDONLY;
    case Access::kWrite:
      return O_WRONLY;
    default:
      return O_RDWR;
  }
}

// Writes all of `buf` to `fd` unless the disk fills up, which shows as a short write, as on DOS.
uint16_t WriteAll(int fd, std::span<const uint8_t> buf, uint32_t& done) {
  size_t put = 0;
  while (put < buf.size()) {
    const ssize_t n = ::write(fd, buf.data() + put, buf.size() - put);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (put || errno == ENOSPC || errno == EDQUOT) break;
      return FromErrno(errno);
    }
    put += static_cast<size_t>(n);
  }
  done = static_cast<uint32_t>(put);
  return kOk;
}

}  // namespace

DosServices::DosServices(const Settings& settings, OutputSink& console)
    : impl_(std::make_unique<Impl>(settings, console)) {}

DosServices::~DosServices() = default;

// Opens `loc` (or a device) into a free handle; `flags` adds to the access mode.
static uint16_t OpenInto(HandleTable& handles, const Location& loc, Access access, int flags, mode_t mode,
                         Handle& out) {
  const int slot = handles.FreeSlot();
  if (slot < 0) return kTooManyOpenFiles;
  HandleEntry e;
  e.access = access;
  const std::string& name = loc.name;
  const std::string& host = loc.host;
  switch (DeviceNamed(name)) {
    case Device::kConsole:
      e.kind = HandleEntry::Kind::kConsole;
      break;
    case Device::kNull:
      e.kind = HandleEntry::Kind::kHost;
      e.fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
      break;
    case Device::kNone: {
      e.kind = HandleEntry::Kind::kHost;
      // A named FIFO read again takes the reader its last close parked (see HandleTable); one
      // opened for writing first lets the parked readers go, so that it meets the real ones.
      // A pipe reached through a descriptor's name is left as it is.
      struct stat st {};
      const bool fifo = !(flags & O_CREAT) && ::stat(host.c_str(), &st) == 0 && S_ISFIFO(st.st_mode) &&
                        !host::ReplacementFile::ThroughDescriptor(host);
      if (fifo && access == Access::kRead)
        e.fd = handles.TakeParked(st.st_dev, st.st_ino);
      else if (fifo)
        handles.DropParked(st.st_dev, st.st_ino);
      if (e.fd < 0) e.fd = ::open(host.c_str(), OpenFlags(access) | flags | O_CLOEXEC, mode);
      e.park = fifo && access == Access::kRead;
      e.drive = loc.drive;
      e.name = DosForm(loc.drive, loc.parts);
      break;
    }
  }
  if (e.kind == HandleEntry::Kind::kHost && e.fd < 0) return FromErrno(errno);
  if (const uint16_t err = handles.Set(static_cast<Handle>(slot), std::move(e))) return err;
  out = static_cast<Handle>(slot);
  return kOk;
}

uint16_t DosServices::Open(const std::string& path, Access mode, Handle& out) {
  const auto access = static_cast<Access>(static_cast<uint8_t>(mode) & 0x07);  // sharing bits ignored
  if (static_cast<uint8_t>(access) > 2) return kInvalidAccessCode;
  if (impl_->handles.FreeSlot() < 0) return kTooManyOpenFiles;
  Location loc;
  if (const uint16_t err = impl_->drives.Locate(path, loc)) return err;
  if (loc.IsRoot()) return kAccessDenied;
  if (DeviceNamed(loc.name) == Device::kNone) {
    if (!loc.entry) return kFileNotFound;
    struct stat st {};
    if (::stat(loc.host.c_str(), &st) != 0) return FromErrno(errno);
    if (S_ISDIR(st.st_mode)) return kAccessDenied;
    if (access != Access::kRead && IsReadOnly(loc.host, st)) return kAccessDenied;
  }
  if (const uint16_t err = OpenInto(impl_->handles, loc, access, 0, 0, out)) return err;
  // Bit 7 of the mode keeps the file from the programs this one starts.
  impl_->handles.Find(out)->inherit = (static_cast<uint8_t>(mode) & 0x80) == 0;
  return kOk;
}

// Writes a regular file (or a new one) through a replacement: the handle's file takes the
// name when it is closed. `mode` is the host mode of a new file.
static uint16_t CreateReplacement(HandleTable& handles, const Location& loc, mode_t mode, Handle& out) {
  const int slot = handles.FreeSlot();
  if (slot < 0) return kTooManyOpenFiles;
  HandleEntry e;
  e.kind = HandleEntry::Kind::kHost;
  e.access = Access::kReadWrite;
  e.fd = e.replacement.Begin(loc.host, mode);
  if (e.fd < 0) return FromErrno(errno);
  e.drive = loc.drive;
  e.name = DosForm(loc.drive, loc.parts);
  if (const uint16_t err = handles.Set(static_cast<Handle>(slot), std::move(e))) return err;
  out = static_cast<Handle>(slot);
  return kOk;
}

// Create (truncating) and create-new share everything but the treatment of an existing file.
// `mode` gives the host permissions of a new file. Create never cuts a file short: it writes a
// replacement, or, for a device, a FIFO or a terminal, writes in place.
static uint16_t CreateFile(const DriveTable& drives, HandleTable& handles, const std::string& path, uint8_t attr,
                           bool must_be_new, mode_t new_mode, Handle& out) {
  if (handles.FreeSlot() < 0) return kTooManyOpenFiles;
  Location loc;
  if (const uint16_t err = drives.Locate(path, loc)) return err;
  if (loc.IsRoot()) return kAccessDenied;
  const mode_t mode = (attr & kAttrReadOnly) ? (new_mode & 0444) : new_mode;
  if (DeviceNamed(loc.name) != Device::kNone) return OpenInto(handles, loc, Access::kReadWrite, 0, 0, out);
  if (HasWildcards(loc.name)) return kPathNotFound;
  if (!loc.entry) {
    if (must_be_new) return OpenInto(handles, loc, Access::kReadWrite, O_CREAT | O_EXCL, mode, out);
    return CreateReplacement(handles, loc, mode, out);
  }
  if (must_be_new) return kFileExists;
  struct stat st {};
  if (::stat(loc.host.c_str(), &st) != 0) return FromErrno(errno);
  if (S_ISDIR(st.st_mode) || IsReadOnly(loc.host, st)) return kAccessDenied;
  if (!S_ISREG(st.st_mode)) return OpenInto(handles, loc, Access::kReadWrite, 0, 0, out);
  if (const uint16_t err = CreateReplacement(handles, loc, mode, out)) return err;
  if (attr & kAttrReadOnly) ::fchmod(handles.Find(out)->fd, st.st_mode & 07777 & ~0222);
  return kOk;
}

uint16_t DosServices::Create(const std::string& path, uint8_t attr, Handle& out) {
  return CreateFile(impl_->drives, impl_->handles, path, attr, false, 0666, out);
}

uint16_t DosServices::CreateNew(const std::string& path, uint8_t attr, Handle& out) {
  return CreateFile(impl_->drives, impl_->handles, path, attr, true, 0666, out);
}

uint16_t DosServices::CreateUnique(const std::string& dir, uint8_t attr, std::string& full_name, Handle& out) {
  std::string prefix = dir;
  if (!prefix.empty() && !IsSeparator(prefix.back()) && prefix.back() != ':') prefix += '\\';
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Each series starts where nobody can foresee it, so that nobody can take its names first.
  uint32_t seed = 0;
  if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed))
    seed = static_cast<uint32_t>(std::time(nullptr)) ^ (static_cast<uint32_t>(::getpid()) << 16) ^ impl_->unique_state;
  impl_->unique_state = seed;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    impl_->unique_state = impl_->unique_state * 1664525u + 1013904223u;
    std::string name(8, '0');
    for (int i = 0; i < 8; ++i) name[static_cast<size_t>(i)] = kHex[(impl_->unique_state >> (28 - 4 * i)) & 0xF];
    // Temporary files are the creator's alone: nobody else may read a swapped-out program.
    const uint16_t err = CreateFile(impl_->drives, impl_->handles, prefix + name, attr, true, 0600, out);
    if (err == kFileExists) continue;
    if (err == kOk) full_name = prefix + name;
    return err;
  }
  return kAccessDenied;
}

uint16_t DosServices::Read(Handle h, std::span<uint8_t> buf, uint32_t& done) {
  done = 0;
  const HandleEntry* e = impl_->handles.Find(h);
  if (!e) return kInvalidHandle;
  if (e->access == Access::kWrite) return kAccessDenied;
  if (FaultSettings::Names(impl_->faults.fail_read, e->name)) return kReadFault;
  if (e->kind == HandleEntry::Kind::kConsole) {
    // One read, as the console delivers a line at a time; show what was written first.
    impl_->console.Flush();
    ssize_t n;
    do n = ::read(0, buf.data(), buf.size());
    while (n < 0 && errno == EINTR);
    if (n < 0) return FromErrno(errno);
    done = static_cast<uint32_t>(n);
    return kOk;
  }
  size_t got = 0;
  while (got < buf.size()) {
    const ssize_t n = ::read(e->fd, buf.data() + got, buf.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (got) break;
      return FromErrno(errno);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  done = static_cast<uint32_t>(got);
  return kOk;
}

uint16_t DosServices::Write(Handle h, std::span<const uint8_t> buf, uint32_t& done) {
  done = 0;
  const HandleEntry* e = impl_->handles.Find(h);
  if (!e) return kInvalidHandle;
  if (e->access == Access::kRead) return kAccessDenied;
  if (FaultSettings::Names(impl_->faults.fail_write, e->name)) return kWriteFault;
  if (e->kind == HandleEntry::Kind::kConsole) {
    // A full or vanished device shows as a short write, as DOS reports a full disk.
    done = static_cast<uint32_t>(impl_->console.Write(buf));
    return kOk;
  }
  // Only a cut and the room left on a full disk depend on the file's size and position.
  if (!buf.empty() && !impl_->faults.disk_room) return WriteAll(e->fd, buf, done);
  struct stat st {};
  if (::fstat(e->fd, &st) != 0) return FromErrno(errno);
  const off_t pos = S_ISREG(st.st_mode) ? ::lseek(e->fd, 0, SEEK_CUR) : 0;
  if (pos < 0) return FromErrno(errno);
  if (buf.empty()) {
    if (!S_ISREG(st.st_mode)) return kOk;  // devices and pipes have nothing to cut
    if (pos > st.st_size && !impl_->TakeRoom(static_cast<uint64_t>(pos - st.st_size))) return kOk;
    if (::ftruncate(e->fd, pos) != 0) return FromErrno(errno);
    return kOk;
  }
  if (S_ISREG(st.st_mode) && impl_->faults.disk_room) {
    // Only growth takes room; what fits is written, the rest is left as on a full disk.
    const uint64_t end = static_cast<uint64_t>(pos) + buf.size();
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    const uint64_t limit = size + *impl_->faults.disk_room;
    if (end > limit) buf = buf.first(limit > static_cast<uint64_t>(pos) ? limit - static_cast<uint64_t>(pos) : 0);
    if (buf.empty()) return kOk;
    if (std::min(end, limit) > size) impl_->TakeRoom(std::min(end, limit) - size);
  }
  return WriteAll(e->fd, buf, done);
}

uint16_t DosServices::Seek(Handle h, int32_t offset, SeekFrom from, uint32_t& new_pos) {
  const HandleEntry* e = impl_->handles.Find(h);
  if (!e) return kInvalidHandle;
  if (static_cast<uint8_t>(from) > 2) return kInvalidFunction;
  if (e->kind == HandleEntry::Kind::kConsole) {
    new_pos = 0;
    return kOk;
  }
  int64_t target = 0;
  if (from == SeekFrom::kStart) {
    target = static_cast<uint32_t>(offset);  // DOS takes the position from the start unsigned
  } else {
    const off_t base = ::lseek(e->fd, 0, from == SeekFrom::kCurrent ? SEEK_CUR : SEEK_END);
    if (base < 0) return FromErrno(errno);
    target = static_cast<int64_t>(base) + offset;
  }
  // DOS would accept a position before the start and fail the next transfer; refusing it here
  // keeps the old position, so a wrong offset cannot silently lose the place in the file.
  if (target < 0 || target > 0xFFFFFFFFll) return kSeekError;
  const off_t pos = ::lseek(e->fd, static_cast<off_t>(target), SEEK_SET);
  if (pos < 0) return FromErrno(errno);
  new_pos = static_cast<uint32_t>(pos);
  return kOk;
}

uint16_t DosServices::Close(Handle h) {
  if (!impl_->handles.Find(h)) return kInvalidHandle;
  return impl_->handles.Release(h);
}

uint16_t DosServices::Abandon(Handle h) {
  if (!impl_->handles.Find(h)) return kInvalidHandle;
  return impl_->handles.Release(h, true);
}

uint16_t DosServices::Duplicate(Handle h, Handle& out) {
  if (!impl_->handles.Find(h)) return kInvalidHandle;
  const int slot = impl_->handles.FreeSlot();
  if (slot < 0) return kTooManyOpenFiles;
  impl_->handles.Share(h, static_cast<Handle>(slot));
  out = static_cast<Handle>(slot);
  return kOk;
}

uint16_t DosServices::ForceDuplicate(Handle h, Handle target) {
  if (!impl_->handles.Find(h) || target >= impl_->handles.jft().Size()) return kInvalidHandle;
  if (impl_->handles.EntryOf(h) == impl_->handles.EntryOf(target)) return kOk;
  if (impl_->handles.Find(target)) impl_->handles.Release(target);
  impl_->handles.jft().Set(target, JobFileTable::kFree);
  impl_->handles.Share(h, target);
  return kOk;
}

bool DosServices::IsOpen(Handle h) const { return impl_->handles.Find(h) != nullptr; }

int DosServices::HostFd(Handle h) const {
  const HandleEntry* e = impl_->handles.Find(h);
  return e && e->kind == HandleEntry::Kind::kHost ? e->fd : -1;
}

}  // namespace quirn::dos
