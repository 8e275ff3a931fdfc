#pragma once
// DOS file services over the host file system.
//
// Drive C: is the host root and its current directory is the host's current directory; further
// drives come from the settings. DOS paths take "\" or "/", are looked up one component at a
// time case-insensitively (an exact match wins), and are shown upper-cased with "\". New files
// are created under the name as given. Every call returns a DOS error code (0 = success).
//
// The calls are implemented by topic: dos_handle_calls.cpp (open, create, read, write, seek,
// close, duplicate), dos_name_calls.cpp (names, drives, directories), dos_find_calls.cpp,
// dos_ioctl_calls.cpp, dos_executable.cpp (the mode of new programs) and dos_same_file.cpp,
// over the state in dos_services_impl.hpp.
//
// A path naming a drive that does not exist gives 3 (15 for the drive and directory calls); a
// drive that is not ready gives 21 for every call that would read its medium. The character
// devices CON (the console) and NUL, AUX, PRN, COM1-4, LPT1-3 (all the null device) are opened
// and created in every existing directory, whatever the extension, as on DOS.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/dos/dos_errors.hpp"
#include "platform/settings.hpp"

namespace quirn {
class OutputSink;
}

namespace quirn::dos {

using Handle = uint16_t;
class JobFileTable;

// Access code of the open call (AL bits 0-2); sharing bits are accepted and ignored.
enum class Access : uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };
enum class SeekFrom : uint8_t { kStart = 0, kCurrent = 1, kEnd = 2 };

// File attribute bits.
enum Attr : uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
};

// The disk transfer area record of find first / find next, in DOS's own field order.
struct FindData {
  // Search state kept between calls (DOS keeps it in the DTA's reserved bytes).
  std::string host_dir;
  std::vector<std::string> pending;  // host names still to report, the next one last
  uint8_t attr_mask = 0;
  // The found entry.
  uint8_t attr = 0;
  uint16_t time = 0;
  uint16_t date = 0;
  uint32_t size = 0;
  std::string name;  // upper-cased, as DOS shows it
};

class DosServices {
 public:
  static constexpr int kMaxHandles = 20;  // job file table entries in the PSP

  // `console` receives what is written to the standard output and error handles
  // while they are not redirected to a host file.
  DosServices(const Settings& settings, OutputSink& console);
  ~DosServices();
  DosServices(const DosServices&) = delete;
  DosServices& operator=(const DosServices&) = delete;

  // --- handles (INT 21h 3Ch-42h, 5Ah, 5Bh) ---
  // Handles 0, 1 and 2 start as the console: reads come from host fd 0 (one read() each, after
  // the output sink is flushed), writes go to the output sink. Handles 3 (AUX) and 4 (PRN) are
  // the null device, so the first file gets handle 5 as on DOS.
  //
  // Opening a directory, or a read-only file for writing, gives 5; access codes above 2 give 12.
  // Bit 7 of the mode keeps the handle from child processes; sharing bits are ignored.
  uint16_t Open(const std::string& path, Access access, Handle& out);
  // Empties an existing file (5 for a directory or a read-only file); attribute 01h makes the
  // file read-only while the new handle may still write. A regular file (or a new one) is not
  // cut short at once: what is written goes to a new file beside it, which takes the name when
  // the last handle is closed. Until then the name shows the old file (or none). Delete of the
  // name, a program that ends without closing the file, a failed close and the signals that
  // end the process drop the new file and leave the old one exactly as it was. A device, FIFO
  // or terminal is written in place.
  uint16_t Create(const std::string& path, uint8_t attr, Handle& out);
  uint16_t CreateNew(const std::string& path, uint8_t attr, Handle& out);  // fails with 80 if it exists
  // Creates a file with a new unique name of 8 hex digits, the series starting from the host's
  // random source, in `dir` (which ends with "\" or is
  // empty for the current directory; a missing "\" is supplied); `full_name` receives dir
  // followed by the generated name. The file is created exclusively, readable and writable
  // by its owner only.
  uint16_t CreateUnique(const std::string& dir, uint8_t attr, std::string& full_name, Handle& out);
  uint16_t Read(Handle h, std::span<uint8_t> buf, uint32_t& done);
  // A write of zero bytes truncates or extends the file at the current position, as DOS does.
  uint16_t Write(Handle h, std::span<const uint8_t> buf, uint32_t& done);
  // From the start the offset counts as unsigned, as DOS takes CX:DX. A resulting position
  // before the start (or beyond 4 GiB) gives 25 and leaves the position as it was; DOS would
  // accept it and fail the next transfer instead.
  uint16_t Seek(Handle h, int32_t offset, SeekFrom from, uint32_t& new_pos);
  uint16_t Close(Handle h);
  // Frees the handle as the end of a program without a close does: a file being created over
  // its name is dropped (see Create).
  uint16_t Abandon(Handle h);
  uint16_t Duplicate(Handle h, Handle& out);           // 45h
  uint16_t ForceDuplicate(Handle h, Handle target);    // 46h
  bool IsOpen(Handle h) const;
  // Host extension, for a program that writes programs: the open file gets the execute bits
  // wherever it has read bits, as far as the host's umask allows (a new file thus ends up as
  // 0777 & ~umask). 6 for a handle that is not a file.
  uint16_t MakeExecutable(Handle h);
  // Handles are looked up in `jft` from now on (the running program's PSP); nullptr returns
  // to the services' own table. The table must name the same standard entries.
  void UseJobFileTable(JobFileTable* jft);
  // What a child process inherits: for every open handle below `count` (but those opened with
  // bit 7 of the access mode, "not inherited"), the host descriptor
  // it becomes in the child (handles naming one system file entry name one descriptor; the
  // console gives the host's own standard stream). Standard output is flushed first.
  struct Inherited {
    Handle handle;
    int fd;
  };
  std::vector<Inherited> InheritedHandles(Handle count);
  // IOCTL 4400h: bit 7 device (0 console input, 1 console output, 2 NUL, 4 special); for a
  // file its drive (0 = A:) in bits 0-5.
  uint16_t DeviceInformation(Handle h, uint16_t& info) const;
  // IOCTL 4409h/440Ah: a drive (0 = A:) or a handle's file on a remote drive: named in
  // QUIRN_REMOTE, or held by a network file system on the host.
  uint16_t DriveIsRemote(uint8_t drive, bool& remote) const;
  uint16_t HandleIsRemote(Handle h, bool& remote) const;
  // The host file descriptor behind a handle, for EXEC's inheritance; -1 for the console (the
  // host's own standard streams, after the output sink is flushed).
  int HostFd(Handle h) const;

  // --- names (INT 21h 41h, 43h, 4Eh, 4Fh, 60h) ---
  // Refuses directories, devices, FIFOs and read-only files with 5. A name whose new file is
  // still being written (see Create) loses that new file; the older file stays.
  uint16_t Delete(const std::string& path);
  // 10h for a directory (the root too), 20h for a file, plus 01h when read-only (owner write bit
  // clear or writing refused) and 02h when the host name starts with ".".
  uint16_t GetAttributes(const std::string& path, uint8_t& attr);
  // Only read-only (01h) has a host counterpart (the write bits); the others are accepted as
  // they are kept on the host (directory bit and volume label refused with 5).
  uint16_t SetAttributes(const std::string& path, uint8_t attr);
  // `pattern` is a path whose last part may hold "*" and "?" (see dos_wildcard.hpp); a last
  // part without them finds just the entry it names. Regular files always match; directories
  // only with 10h in the mask ("." and ".." too, outside a root); names starting with "." only
  // with 02h; a mask of exactly 08h (volume label) finds nothing. Entries come sorted by name,
  // "." and ".." first. 18 when nothing (more) is found, 3 for a missing directory.
  uint16_t FindFirst(const std::string& pattern, uint8_t attr_mask, FindData& data);
  uint16_t FindNext(FindData& data);
  // Full-path expansion: drive and directory from the current ones, "." and ".." resolved
  // (".." at a root stays there), separators made "\", a trailing "\" kept, the result
  // upper-cased ("C:\WORK\README.TXT"); "" gives the current directory. Nothing is looked up.
  // A drive that does not exist gives 3, with the expansion still in `out`.
  uint16_t FullPath(const std::string& path, std::string& out) const;
  // The host path a DOS path names (case-insensitive lookup); for EXEC and tests. When the
  // last part does not exist the result is 2 and `out` holds it as given below its folder.
  uint16_t HostPath(const std::string& path, std::string& out) const;
  // The DOS form of an absolute host path, through the drive whose folder holds it (the
  // longest such folder wins; "/work/x.txt" -> "C:\WORK\X.TXT"); used for the program's own
  // path and PATH. A path outside every drive comes back unchanged.
  std::string DosNameOfHost(const std::string& host_path) const;
  // Whether two DOS names denote one file: the same host file when both exist (whatever
  // spelling, case or detour through other folders), otherwise equal full paths.
  uint16_t SameFile(const std::string& a, const std::string& b, bool& same) const;

  // --- drives and directories (INT 21h 0Eh, 19h, 3Bh, 47h) ---
  uint8_t CurrentDrive() const;  // 0 = A:
  uint16_t SetCurrentDrive(uint8_t drive);
  // Current directory of `drive` (0 = default, 1 = A:, ...) without drive and leading "\",
  // upper-cased; "" for the root and for a drive that is not ready.
  uint16_t CurrentDirectory(uint8_t drive, std::string& out) const;
  uint16_t ChangeDirectory(const std::string& path);
  bool DriveExists(uint8_t drive) const;  // 0 = A:

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quirn::dos
