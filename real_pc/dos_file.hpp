#pragma once
// DOS files by handle (INT 21h 3Dh/3Eh/3Fh/40h/42h). Results carry the DOS error code.
#include <cstdint>

namespace quirn::real_pc {

struct FileResult {
  uint16_t value = 0;  // the handle, or the byte count
  uint16_t error = 0;  // 0 = success, else the DOS error code
  bool ok() const { return error == 0; }
};

enum class OpenMode : uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };

// `path` is a null-terminated name in the data segment.
FileResult OpenFile(const char* path, OpenMode mode);
FileResult CreateFile(const char* path);
FileResult CloseFile(uint16_t handle);
// Reads into (or writes from) segment:offset, so a block outside the data segment can be filled.
FileResult ReadFile(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count);
FileResult WriteFile(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count);
// Moves to `position` from the start of the file.
FileResult SeekFile(uint16_t handle, uint32_t position);

// The running program's full path, which DOS puts behind the environment block; copied into
// `out` (at most `size` - 1 characters and a null). False when there is none.
bool OwnPath(char* out, uint16_t size);

}  // namespace quirn::real_pc
