#pragma once
// The drives of the machine and the way DOS names reach host files through them.
//
// C: follows the host's current directory (read on every use, so a chdir elsewhere in the
// process is seen; changing C:'s directory changes the host's). Other drives keep their own
// current directory, starting at the root. ".." never leaves a drive's folder. A drive whose
// folder does not exist (or is no folder) is not ready, as one without a medium.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings.hpp"

namespace quirn::dos {

// Where a DOS path leads on the host.
struct Location {
  int drive = 0;
  std::vector<std::string> parts;      // the absolute path, "." and ".." resolved, as written
  std::string dir;                     // host folder that holds the named entry
  std::string name;                    // the last part as written; empty for the root
  std::optional<std::string> entry;    // the host entry `name` refers to, when there is one
  std::string host;                    // dir + the entry (or `name` when there is none); the root itself
  bool IsRoot() const { return parts.empty(); }
};

class DriveTable {
 public:
  static constexpr int kDriveC = 2;

  explicit DriveTable(const Settings& settings);

  bool Exists(int drive) const { return drives_.count(drive) != 0; }
  bool Ready(int drive) const;
  int current() const { return current_; }
  void set_current(int drive) { current_ = drive; }
  // The current directory of an existing drive, as host names below its folder.
  std::vector<std::string> CurrentParts(int drive) const;

  // The absolute lexical form of `path`. 15 when it names a drive that does not exist (drive
  // and parts are still filled in for a drive letter, the root taken as its directory).
  uint16_t Absolute(std::string_view path, int& drive, std::vector<std::string>& parts,
                    bool* trailing_separator = nullptr) const;
  // 3 when a ".." of `path` steps out of a folder that is not there (NODIR\.., FILE.TXT\..),
  // which DOS refuses although the lexical form would not show it; else 0.
  uint16_t CheckFoldersLeft(std::string_view path) const;
  // Looks `path` up: every directory on the way must exist (3), the drive must exist (3) and
  // be ready (21); the last part need not exist.
  uint16_t Locate(std::string_view path, Location& loc) const;
  // The host folder of the first `count` parts, each found without regard to case.
  uint16_t HostDir(int drive, const std::vector<std::string>& parts, size_t count, std::string& host,
                   std::vector<std::string>* host_names = nullptr) const;

  uint16_t ChangeDirectory(std::string_view path);
  std::string DosNameOfHost(const std::string& host_path) const;

 private:
  struct Drive {
    std::string root;  // absolute host folder without a trailing "/" (except "/" itself)
    bool ready = true;
    std::vector<std::string> cwd;  // not used for C:
  };
  std::map<int, Drive> drives_;
  int current_ = kDriveC;
};

}  // namespace quirn::dos
