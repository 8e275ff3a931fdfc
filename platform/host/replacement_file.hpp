#pragma once
// A file that takes the place of its destination only when it is complete: it is written under
// a new name in the destination's folder and renamed over the destination once it is written
// and closed. Until then an existing destination stays exactly as it was; a failure, or one of
// the signals that end a process (SIGINT, SIGTERM, SIGHUP, SIGQUIT), removes the new file, and
// the signal then takes its former course.
//
// Only regular files are replaced so: a device, a FIFO, a terminal or a socket is written in
// place, and a symbolic link is followed to the file it names.
#include <string>

namespace quirn::host {

class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();  // a replacement still under way is discarded
  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&& other) noexcept;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Whether `path` is written through a replacement: it names no file or a regular one.
  static bool Replaces(const std::string& path);
  // The file a replacement of `path` ends up as: symbolic links and the folder resolved.
  static std::string TargetOf(const std::string& path);
  // Whether `path` reaches its file through a descriptor's name (/dev/stdout, /dev/fd/N,
  // /proc/self/fd/N): the file the descriptor holds, which may have no name any more, is
  // written in place.
  static bool ThroughDescriptor(const std::string& path);

  // Creates the new file exclusively and returns its descriptor (open for reading and writing,
  // close-on-exec), or -1 with errno. It gets the mode and owner of the existing destination,
  // else `new_mode` as a new file would (the umask applies).
  int Begin(const std::string& destination, unsigned new_mode);
  // Closes `fd` (the descriptor Begin gave; -1 when the caller has closed it already) and
  // renames the new file over the destination. 0, or the errno of the step that failed; the
  // new file is then removed.
  int Commit(int fd);
  // Removes the new file; the destination stays as it was. The descriptor stays the caller's.
  void Discard();

  bool Active() const { return slot_ >= 0; }
  const std::string& Target() const { return target_; }

 private:
  std::string target_;
  std::string temp_;
  int slot_ = -1;  // where the signal handler finds the new file's name
};

}  // namespace quirn::host
