#pragma once
// The expanded memory manager (INT 67h), backed by host memory in pages of 16 KiB.
//
// Found as DOS programs find it: the INT 67h vector leads into the driver's own segment, whose
// device header carries the name "EMMXXXX0" at offset 10. The page frame of four physical
// pages lies at E000h in the 1 MiB space. Mapping copies: a page mapped into the frame is
// copied in, and copied back to its logical page when another page takes its place or it is
// unmapped, so what a program sees through the frame is exactly what an EMS board would show;
// only a logical page mapped into two physical pages at once is not kept in step: each window
// shows the page as it was when mapped, and the bytes written through either go back to it.
//
// Functions: 40h status, 41h page frame segment, 42h free and total pages, 43h allocate,
// 44h map (BX = FFFFh unmaps), 45h release, 46h version. Errors in AH: 83h unknown handle,
// 84h unknown function, 85h no handle free, 87h more pages than exist, 88h more pages than
// are free, 89h zero pages asked for, 8Ah logical page out of range, 8Bh physical page out
// of range.
//
// Settings: QUIRN_EMS, its size in KiB (0: no driver; default 2048); QUIRN_EMS_VERSION,
// 3.2 or 4.0 (default 4.0).
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/interrupts.hpp"

namespace quirn {

class Settings;

class EmsDriver {
 public:
  static constexpr uint16_t kDeviceSegment = 0x0090;
  static constexpr uint16_t kEntryOffset = 0x0020;
  static constexpr uint16_t kFrameSegment = 0xE000;
  static constexpr uint16_t kPhysicalPages = 4;
  static constexpr uint32_t kPageSize = 16384;

  explicit EmsDriver(Machine& m);
  bool present() const { return total_pages_ > 0; }

  void Int67(Registers& r);

 private:
  struct Mapping {
    uint16_t handle;
    uint16_t page;
  };
  uint16_t FreePages() const;
  void CopyOut(uint16_t physical);
  uint8_t Map(uint8_t physical, uint16_t logical, uint16_t handle);

  Memory& mem_;
  uint16_t total_pages_ = 0;
  uint8_t version_ = 0x40;
  std::map<uint16_t, std::vector<uint8_t>> handles_;  // handle -> its pages' bytes
  std::array<std::optional<Mapping>, kPhysicalPages> frame_{};
  std::array<std::vector<uint8_t>, kPhysicalPages> shown_{};  // each window's bytes when mapped
};

}  // namespace quirn
