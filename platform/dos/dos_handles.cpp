/*
 * Turns a handle into an open file in two checked steps, through the current job file table and
 * then files_, whose positions are the entry numbers. Set puts a new entry in files_, while Share
 * and AddRef only raise the count of one already there. Release lowers that count, and at the last
 * reference commits the replacement, parks the FIFO or closes the descriptor. Freed entries stay
 * in place as kFree until Set reuses them, so the numbers held in handle tables don't shift.
 */
#include "platform/dos/dos_handles.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace quirn::dos {

HandleTable::OwnTable::OwnTable() {
  bytes_.fill(kFree);
  // Handles 0 to 4 name entries 0 to 4, so this must match the order in which the HandleTable
  // constructor fills files_.
  for (uint8_t h = 0; h < 5; ++h) bytes_[h] = h;
}

HandleTable::HandleTable() {
  for (int h = 0; h < 3; ++h) {
    HandleEntry e;
    e.kind = HandleEntry::Kind::kConsole;
    e.std_fd = h;
    e.refs = 1;
    files_.push_back(std::move(e));
  }
  for (int h = 3; h < 5; ++h) {
    HandleEntry e;
    e.fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (e.fd >= 0) {
      e.kind = HandleEntry::Kind::kHost;
      e.refs = 1;
    }
    files_.push_back(std::move(e));
  }
}

HandleTable::~HandleTable() {
  // A file still open here was never finished: a replacement under way is dropped.
  for (HandleEntry& e : files_) {
    if (e.kind == HandleEntry::Kind::kHost) ::close(e.fd);
    e.replacement.Discard();
  }
  for (const Parked& p : parked_) ::close(p.fd);
}

int HandleTable::EntryOf(Handle h) const {
  if (h >= jft_->Size()) return -1;
  const uint8_t index = jft_->Get(h);
  // A free handle needs no test of its own: Set keeps files_ to at most 255 entries, so FFh is
  // past the end.
  if (index >= files_.size() || files_[index].kind == HandleEntry::Kind::kFree) return -1;
  return index;
}

const HandleEntry* HandleTable::Entry(uint8_t index) const {
  if (index >= files_.size() || files_[index].kind == HandleEntry::Kind::kFree) return nullptr;
  return &files_[index];
}

HandleEntry* HandleTable::Find(Handle h) {
  const int index = EntryOf(h);
  return index < 0 ? nullptr : &files_[static_cast<size_t>(index)];
}

const HandleEntry* HandleTable::Find(Handle h) const {
  const int index = EntryOf(h);
  return index < 0 ? nullptr : &files_[static_cast<size_t>(index)];
}

int HandleTable::FreeSlot() const {
  const uint16_t n = std::min<uint16_t>(jft_->Size(), 0xFF);
  for (Handle h = 0; h < n; ++h)
    if (jft_->Get(h) == JobFileTable::kFree) return h;
  return -1;
}

// Takes the first free entry before growing files_. Growth can move the entries, so pointers from
// an earlier Find must not be used afterwards. What `h` named before is overwritten without being
// released.
uint16_t HandleTable::Set(Handle h, HandleEntry entry) {
  entry.refs = 1;
  size_t index = 0;
  while (index < files_.size() && files_[index].kind != HandleEntry::Kind::kFree) ++index;
  if (index >= kMaxFiles) {
    if (entry.kind == HandleEntry::Kind::kHost) ::close(entry.fd);
    return kTooManyOpenFiles;
  }
  if (index == files_.size())
    files_.push_back(std::move(entry));
  else
    files_[index] = std::move(entry);
  jft_->Set(h, static_cast<uint8_t>(index));
  return kOk;
}

void HandleTable::Share(Handle from, Handle to) {
  const int index = EntryOf(from);
  if (index < 0) return;
  ++files_[static_cast<size_t>(index)].refs;
  jft_->Set(to, static_cast<uint8_t>(index));
}

void HandleTable::AddRef(uint8_t index) {
  if (index < files_.size() && files_[index].kind != HandleEntry::Kind::kFree) ++files_[index].refs;
}

uint16_t HandleTable::Release(Handle h, bool discard) {
  const int index = EntryOf(h);
  // The handle is freed first, so it is gone even when the commit or close below reports an error.
  jft_->Set(h, JobFileTable::kFree);
  if (index < 0) return kInvalidHandle;
  HandleEntry& e = files_[static_cast<size_t>(index)];
  // After handle 5 is duplicated as 6, refs is 2: closing 5 only lowers it to 1, and closing 6
  // goes on to the steps below.
  if (e.refs > 1) {
    --e.refs;
    return kOk;
  }
  const bool host = e.kind == HandleEntry::Kind::kHost;
  const int fd = e.fd;
  const bool park = e.park;
  host::ReplacementFile replacement = std::move(e.replacement);
  e = HandleEntry{};
  if (host && replacement.Active() && !discard) {
    if (const int err = replacement.Commit(fd)) return FromErrno(err);
    return kOk;
  }
  replacement.Discard();
  if (host && park && parked_.size() < kMaxParked) {
    struct stat st {};
    // Device and inode come from the descriptor itself, as the name may have changed hands since
    // the open.
    if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
      parked_.push_back({st.st_dev, st.st_ino, fd});
      return kOk;
    }
  }
  // On Linux an interrupted close has already released the descriptor, so EINTR counts as success
  // and is not retried.
  if (host && ::close(fd) != 0 && errno != EINTR) return FromErrno(errno);
  return kOk;
}

int HandleTable::TakeParked(dev_t dev, ino_t ino) {
  for (size_t i = 0; i < parked_.size(); ++i) {
    if (parked_[i].dev != dev || parked_[i].ino != ino) continue;
    const int fd = parked_[i].fd;
    parked_.erase(parked_.begin() + static_cast<std::ptrdiff_t>(i));
    // Hang-up without data: every writer has gone and nothing is left, so this reader would
    // only see the end; a fresh open waits for the next writer instead.
    pollfd p{fd, POLLIN, 0};
    // The zero timeout keeps poll from waiting. POLLHUP together with POLLIN means unread data
    // remains, so that reader is still handed out.
    if (::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) && !(p.revents & POLLIN)) {
      ::close(fd);
      return -1;
    }
    return fd;
  }
  return -1;
}

void HandleTable::DropParked(dev_t dev, ino_t ino) {
  // The predicate runs exactly once for each element, so closing inside it closes no descriptor
  // twice.
  std::erase_if(parked_, [&](const Parked& p) {
    if (p.dev != dev || p.ino != ino) return false;
    ::close(p.fd);
    return true;
  });
}

bool HandleTable::DiscardReplacementOf(const std::string& target) {
  bool found = false;
  for (HandleEntry& e : files_)
    if (e.kind == HandleEntry::Kind::kHost && e.replacement.Active() && e.replacement.Target() == target) {
      e.replacement.Discard();
      found = true;
    }
  return found;
}

}  // namespace quirn::dos
