#include "platform/dos/dos_handles.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quirn::dos {

HandleTable::HandleTable() {
  for (Handle h = 0; h < 3; ++h) entries_[h].kind = HandleEntry::Kind::kConsole;
  for (Handle h = 3; h < 5; ++h) {
    const int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (fd >= 0) entries_[h] = HandleEntry{HandleEntry::Kind::kHost, fd, Access::kReadWrite};
  }
}

HandleTable::~HandleTable() {
  for (HandleEntry& e : entries_)
    if (e.kind == HandleEntry::Kind::kHost) ::close(e.fd);
}

HandleEntry* HandleTable::Find(Handle h) {
  if (h >= entries_.size() || entries_[h].kind == HandleEntry::Kind::kFree) return nullptr;
  return &entries_[h];
}

const HandleEntry* HandleTable::Find(Handle h) const {
  if (h >= entries_.size() || entries_[h].kind == HandleEntry::Kind::kFree) return nullptr;
  return &entries_[h];
}

int HandleTable::FreeSlot() const {
  for (size_t h = 0; h < entries_.size(); ++h)
    if (entries_[h].kind == HandleEntry::Kind::kFree) return static_cast<int>(h);
  return -1;
}

void HandleTable::Set(Handle h, HandleEntry entry) { entries_[h] = entry; }

uint16_t HandleTable::Copy(const HandleEntry& from, HandleEntry& out) const {
  out = from;
  if (from.kind != HandleEntry::Kind::kHost) return kOk;
  out.fd = ::fcntl(from.fd, F_DUPFD_CLOEXEC, 0);
  return out.fd < 0 ? FromErrno(errno) : uint16_t{kOk};
}

uint16_t HandleTable::Release(Handle h) {
  HandleEntry& e = entries_[h];
  const bool host = e.kind == HandleEntry::Kind::kHost;
  const int fd = e.fd;
  e = HandleEntry{};
  if (host && ::close(fd) != 0 && errno != EINTR) return FromErrno(errno);
  return kOk;
}

}  // namespace quirn::dos
