#pragma once
// The job file table: what each of the 20 DOS handles refers to.
//
// Handles 0, 1 and 2 start as the console (reads come from host fd 0, writes go to the output
// sink); 3 (AUX) and 4 (PRN) refer to /dev/null, so the first file opened gets handle 5 as on
// DOS. Every other entry owns a host descriptor of its own; a duplicate is a dup() of it, which
// shares the file position as a DOS duplicate does.
#include <array>
#include <cstdint>

#include "platform/dos/dos_services.hpp"

namespace quirn::dos {

struct HandleEntry {
  enum class Kind : uint8_t { kFree, kConsole, kHost };
  Kind kind = Kind::kFree;
  int fd = -1;  // kHost only, owned by the entry
  Access access = Access::kReadWrite;
};

class HandleTable {
 public:
  HandleTable();
  ~HandleTable();
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // The entry of an open handle, or nullptr.
  HandleEntry* Find(Handle h);
  const HandleEntry* Find(Handle h) const;
  // The lowest free handle, or -1 when the table is full.
  int FreeSlot() const;
  // Makes `h` refer to a new host descriptor (taking ownership) or the console.
  void Set(Handle h, HandleEntry entry);
  // A copy of `from` that owns its own descriptor; the DOS error of dup() on failure.
  uint16_t Copy(const HandleEntry& from, HandleEntry& out) const;
  // Frees `h`, closing its descriptor; the DOS error of close().
  uint16_t Release(Handle h);

 private:
  std::array<HandleEntry, DosServices::kMaxHandles> entries_;
};

}  // namespace quirn::dos
