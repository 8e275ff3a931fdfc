#pragma once
// Handles as DOS keeps them: the job file table (one byte per handle, in the PSP) names an
// entry of the system file table, which holds the open file; FFh marks a free handle.
//
// Handles 0, 1 and 2 start as the console (reads come from host fd 0, writes go to the output
// sink); 3 (AUX) and 4 (PRN) refer to /dev/null, so the first file opened gets handle 5 as on
// DOS. A duplicate names the same system file entry, so it shares the file position; the host
// descriptor is closed when the last handle naming the entry is closed.
//
// A named FIFO read by a program is the exception: its descriptor is parked when the last handle
// is closed, and the next open of the same FIFO for reading takes it. A program that opens its
// input, closes it and opens it again (to learn its size, say) would otherwise leave a moment
// without a reader, in which the writer fails and goes; the second open would then wait for a
// writer that never comes. Parked descriptors are closed when the table ends.
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/dos_services.hpp"
#include "platform/host/replacement_file.hpp"

namespace quirn::dos {

struct HandleEntry {
  enum class Kind : uint8_t { kFree, kConsole, kHost };
  Kind kind = Kind::kFree;
  int fd = -1;  // kHost only, owned by the entry
  Access access = Access::kReadWrite;
  int std_fd = -1;   // kConsole: the host's standard stream it stands for
  int drive = -1;    // the drive of a file (0 = A:), -1 for devices
  std::string name;  // full DOS name of a file, for the fault settings
  uint16_t refs = 0;  // handles that name the entry
  bool inherit = true;  // passed on to child processes (open mode bit 7 clear)
  bool park = false;    // a named FIFO open for reading: parked, not closed, by the last close
  // A file created over a regular file (or a new one) is written under a new name and takes
  // the name when its last handle is closed; until then the old file stays as it was.
  host::ReplacementFile replacement;
};

// The byte table that maps handles to system file entries. DOS keeps it in the running
// program's PSP; a standalone DosServices keeps its own.
class JobFileTable {
 public:
  static constexpr uint8_t kFree = 0xFF;
  virtual ~JobFileTable() = default;
  virtual uint16_t Size() const = 0;
  virtual uint8_t Get(Handle h) const = 0;
  virtual void Set(Handle h, uint8_t entry) = 0;
};

class HandleTable {
 public:
  static constexpr size_t kMaxFiles = 0xFF;  // entry numbers 0..FEh; FFh means free

  HandleTable();
  ~HandleTable();
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // From now on handles are looked up in `jft` (nullptr: the table's own). The new table is
  // expected to name the same standard entries.
  void UseJobFileTable(JobFileTable* jft) { jft_ = jft ? jft : &own_; }
  JobFileTable& jft() { return *jft_; }
  const JobFileTable& jft() const { return *jft_; }

  // The entry of an open handle, or nullptr.
  HandleEntry* Find(Handle h);
  const HandleEntry* Find(Handle h) const;
  // The system file entry a handle names, or -1.
  int EntryOf(Handle h) const;
  const HandleEntry* Entry(uint8_t index) const;
  // The lowest free handle, or -1 when the table is full.
  int FreeSlot() const;
  // Makes `h` name a new entry (taking ownership of its descriptor); 4 when the system file
  // table is full (the descriptor is then closed).
  uint16_t Set(Handle h, HandleEntry entry);
  // Makes `to` name the entry of `from` (which must be open); `to` must be free.
  void Share(Handle from, Handle to);
  // Frees `h`; the last handle of an entry closes its descriptor (the DOS error of close())
  // and puts a replacement in place of its destination. With `discard` the replacement is
  // dropped instead, as for a program that ends without closing its file.
  uint16_t Release(Handle h, bool discard = false);
  // Drops the replacement under way for the host file `target` (as ReplacementFile::TargetOf
  // gives it): the open handles write on into nothing, and the destination stays as it was.
  // False when none is under way.
  bool DiscardReplacementOf(const std::string& target);
  // Counts one more user of an entry whose handle lives elsewhere (a copied table).
  void AddRef(uint8_t index);

  // The parked descriptor of the FIFO `dev`/`ino`, now the caller's, or -1. One whose writers
  // have all gone and left nothing to read is closed instead: a new open waits for the next
  // writer, as it did before the FIFO was first opened.
  int TakeParked(dev_t dev, ino_t ino);
  // Closes the parked descriptors of the FIFO `dev`/`ino`: an open for writing meets the
  // readers the FIFO really has.
  void DropParked(dev_t dev, ino_t ino);

 private:
  struct Parked {
    dev_t dev;
    ino_t ino;
    int fd;
  };
  static constexpr size_t kMaxParked = 16;  // beyond these a FIFO is closed as any file


  class OwnTable final : public JobFileTable {
   public:
    OwnTable();
    uint16_t Size() const override { return DosServices::kMaxHandles; }
    uint8_t Get(Handle h) const override { return h < bytes_.size() ? bytes_[h] : kFree; }
    void Set(Handle h, uint8_t entry) override {
      if (h < bytes_.size()) bytes_[h] = entry;
    }

   private:
    std::array<uint8_t, DosServices::kMaxHandles> bytes_;
  };

  std::vector<HandleEntry> files_;
  std::vector<Parked> parked_;
  OwnTable own_;
  JobFileTable* jft_ = &own_;
};

}  // namespace quirn::dos
