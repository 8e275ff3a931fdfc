#include "platform/host/replacement_file.hpp"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string_view>

#include "platform/host/ending_signals.hpp"

namespace quirn::host {

namespace {

// The new files a signal has to remove. A handler may only look at what is complete, so a slot
// is published by its `active` flag after its name is in place.
struct Slot {
  std::atomic<bool> active{false};
  bool taken = false;
  char path[PATH_MAX] = {};
};
constexpr int kSlots = 32;
Slot g_slots[kSlots];
std::mutex g_slots_mutex;

void RemoveNewFiles() {
  for (Slot& s : g_slots)
    if (s.active.exchange(false)) ::unlink(s.path);
}

int Publish(const std::string& path) {
  const std::lock_guard lock(g_slots_mutex);
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    Slot& s = g_slots[i];
    if (s.taken) continue;
    s.taken = true;
    std::memcpy(s.path, path.c_str(), path.size() + 1);
    CleanUpOnSignals({SIGINT, SIGTERM, SIGHUP, SIGQUIT}, 0, RemoveNewFiles);
    s.active.store(true);
    return i;
  }
  return -1;
}

void Withdraw(int slot) {
  if (slot < 0) return;
  const std::lock_guard lock(g_slots_mutex);
  g_slots[slot].active.store(false);
  g_slots[slot].taken = false;
}

// A name nobody can guess, so that nobody can put a file or a link in its way beforehand.
std::string NewName() {
  uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits))
    bits = static_cast<uint64_t>(std::time(nullptr)) * 6364136223846793005u ^ static_cast<uint64_t>(::getpid());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name = ".quirn-";
  for (int i = 0; i < 12; ++i) name += kHex[(bits >> (4 * i)) & 0xF];
  return name + ".new";
}

}  // namespace

ReplacementFile::~ReplacementFile() {
  if (Active()) Discard();
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : target_(std::move(other.target_)), temp_(std::move(other.temp_)), slot_(other.slot_) {
  other.slot_ = -1;
  other.temp_.clear();
}

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
  if (this != &other) {
    if (Active()) Discard();
    target_ = std::move(other.target_);
    temp_ = std::move(other.temp_);
    slot_ = other.slot_;
    other.slot_ = -1;
    other.temp_.clear();
  }
  return *this;
}

bool ReplacementFile::Replaces(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode);
}

namespace {

// The name `path` leads to when it is a symbolic link, or "" (not a link, or none there).
std::string LinkedName(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return "";
  char link[PATH_MAX];
  const ssize_t n = ::readlink(path.c_str(), link, sizeof link - 1);
  if (n <= 0) return "";
  const std::string to(link, static_cast<size_t>(n));
  const size_t slash = path.find_last_of('/');
  return to.starts_with('/') || slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
}

std::string FolderOf(const std::string& path) {
  const size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? "." : path.substr(0, cut == 0 ? 1 : cut);
}

}  // namespace

std::string ReplacementFile::TargetOf(const std::string& named) {
  char resolved[PATH_MAX];
  if (::realpath(named.c_str(), resolved)) return resolved;
  // A link to a file not there yet names the file to create, as writing through it would.
  std::string path = named;
  for (int hops = 0; hops < 40; ++hops) {
    std::string next = LinkedName(path);
    if (next.empty()) break;
    path = std::move(next);
  }
  const size_t cut = path.find_last_of('/');
  const std::string base = cut == std::string::npos ? path : path.substr(cut + 1);
  if (!::realpath(FolderOf(path).c_str(), resolved)) return path;
  const std::string folder = resolved;
  return folder + (folder.ends_with('/') ? "" : "/") + base;
}

bool ReplacementFile::ThroughDescriptor(const std::string& named) {
  std::string path = named;
  for (int hops = 0; hops < 40 && !path.empty(); ++hops) {
    char folder[PATH_MAX];
    if (::realpath(FolderOf(path).c_str(), folder)) {
      const std::string_view f = folder;
      if (f.starts_with("/proc/") && f.ends_with("/fd")) return true;
    }
    path = LinkedName(path);
  }
  return false;
}

int ReplacementFile::Begin(const std::string& destination, unsigned new_mode) {
  if (Active()) Discard();
  target_ = TargetOf(destination);
  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  const std::string folder = target_.substr(0, target_.find_last_of('/') + 1);
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp_ = folder + NewName();
    fd = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, exists ? 0600 : new_mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int err = errno;
    temp_.clear();
    errno = err;
    return -1;
  }
  slot_ = Publish(temp_);
  if (slot_ < 0) {
    ::close(fd);
    ::unlink(temp_.c_str());
    temp_.clear();
    errno = EMFILE;
    return -1;
  }
  if (exists) {
    // The owner where we may give it (a change of owner clears the set-id bits, so the mode
    // comes after), and the destination's mode.
    if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Not ours to give: the new file keeps our owner, as a file we create would.
    }
    ::fchmod(fd, st.st_mode & 07777);
  }
  return fd;
}

int ReplacementFile::Commit(int fd) {
  if (!Active()) return EBADF;
  int err = fd < 0 || ::close(fd) == 0 || errno == EINTR ? 0 : errno;
  if (!err && ::rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
  if (err) {
    Discard();
    return err;
  }
  Withdraw(slot_);
  slot_ = -1;
  temp_.clear();
  return 0;
}

void ReplacementFile::Discard() {
  if (!Active()) return;
  Withdraw(slot_);
  slot_ = -1;
  ::unlink(temp_.c_str());
  temp_.clear();
}

}  // namespace quirn::host
