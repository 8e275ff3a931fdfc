#include "platform/dos/host_dir.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>

#include "platform/dos/dos_path.hpp"

namespace quirn::dos {

std::string JoinHost(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

namespace {

std::optional<std::vector<std::string>> ReadHostDir(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names.emplace_back(e->d_name);
  }
  const int saved = errno;
  ::closedir(d);
  errno = saved;
  std::sort(names.begin(), names.end());
  return names;
}

int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

// A listing, and the folder's identity and time of last change when it was taken.
struct Listing {
  dev_t device;
  ino_t inode;
  int64_t changed;
  std::vector<std::string> names;
};

// The host stamps a folder's changes with a coarse clock, so two changes close together can
// carry the same time: a listing is kept only when the folder's last change lies this long
// before it, and any later change then moves the time on.
constexpr int64_t kSettled = 1000000000;
constexpr size_t kMaxListings = 64;

thread_local std::map<std::string, Listing> listings;

}  // namespace

std::optional<std::vector<std::string>> ListHostDir(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return ReadHostDir(dir);
  const int64_t changed = Nanoseconds(st.st_mtim);
  if (const auto it = listings.find(dir); it != listings.end()) {
    const Listing& l = it->second;
    if (l.device == st.st_dev && l.inode == st.st_ino && l.changed == changed) return l.names;
    listings.erase(it);
  }
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  auto names = ReadHostDir(dir);
  if (names && Nanoseconds(now) - changed > kSettled) {
    if (listings.size() >= kMaxListings) listings.clear();
    listings[dir] = Listing{st.st_dev, st.st_ino, changed, *names};
  }
  return names;
}

std::optional<std::string> FindHostEntry(const std::string& dir, const std::string& name) {
  struct stat st {};
  // lstat does not follow links, so a symbolic link counts as an entry even when its target is
  // gone.
  if (::lstat(JoinHost(dir, name).c_str(), &st) == 0) return name;
  const auto names = ListHostDir(dir);
  if (!names) return std::nullopt;
  for (const std::string& entry : *names)
    if (EqualNoCase(entry, name)) return entry;
  // "NAME." has an empty extension, as the extensionless host file "NAME" has.
  if (name.size() > 1 && name.back() == '.' && name.find('.') == name.size() - 1) {
    const std::string bare = name.substr(0, name.size() - 1);
    for (const std::string& entry : *names)
      if (entry.find('.') == std::string::npos && EqualNoCase(entry, bare)) return entry;
  }
  return std::nullopt;
}

}  // namespace quirn::dos
