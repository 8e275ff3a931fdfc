/*
 * Finds host directory entries for DOS names, first by the exact spelling and then by comparing
 * the sorted directory listing without regard to case.
 */
#include "platform/dos/host_dir.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos/dos_path.hpp"

namespace quirn::dos {

std::string JoinHost(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::optional<std::vector<std::string>> ListHostDir(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names.emplace_back(e->d_name);
  }
  // closedir may change errno, so the value left by the reading loop is put back afterwards.
  const int saved = errno;
  ::closedir(d);
  errno = saved;
  // Byte order makes the choice among names differing only in case repeatable: for "Readme",
  // "README" is found before "readme".
  std::sort(names.begin(), names.end());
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
