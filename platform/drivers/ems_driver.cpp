/*
 * Serves INT 67h from host memory: each handle owns a zero-filled run of 16 KiB pages, and mapping
 * copies pages in and out of the frame at E000h. Beside every mapped window lies a snapshot of
 * what it last showed, and comparing against it tells which bytes the program has written. Changes
 * reach the handle's storage only when a window is remapped, unmapped, or its page is mapped again
 * elsewhere. Without any pages the constructor installs nothing.
 */
#include "platform/drivers/ems_driver.hpp"

#include <cstring>

#include "platform/machine.hpp"

namespace quirn {

namespace {
constexpr uint16_t kMaxHandles = 255;
constexpr char kDeviceName[] = "EMMXXXX0";

FarPtr FramePage(uint16_t physical) {
  // A page spans 400h paragraphs, so physical page 1 begins at E400h.
  return FarPtr{static_cast<uint16_t>(EmsDriver::kFrameSegment + physical * (EmsDriver::kPageSize / 16)), 0};
}
}  // namespace

EmsDriver::EmsDriver(Machine& m) : mem_(m.memory) {
  const uint64_t kb = m.settings.GetNumber("EMS", 2048);
  // 2048 KiB gives 128 pages; a size under 16 KiB gives none, which counts as no driver.
  total_pages_ = static_cast<uint16_t>(std::min<uint64_t>(kb / 16, 0x7FFF));
  version_ = m.settings.Get("EMS_VERSION").value_or("4.0") == "3.2" ? 0x32 : 0x40;
  if (!present()) return;
  // Character device header: next FFFF:FFFF, attribute 8000h (character device), the name.
  const FarPtr header{kDeviceSegment, 0};
  mem_.Write32(header, 0xFFFFFFFFu);
  mem_.Write16(header + 4, 0x8000);
  mem_.WriteBlock(header + 10, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(kDeviceName), 8));
  const FarPtr entry{kDeviceSegment, kEntryOffset};
  // The callback holds `this`, so the driver must stay at its address while the machine can call
  // it.
  m.callbacks.RegisterAt(entry, [this](Machine&, Registers& r) { Int67(r); });
  m.memory.SetVector(0x67, entry);
}

uint16_t EmsDriver::FreePages() const {
  uint32_t used = 0;
  for (const auto& [handle, bytes] : handles_) used += static_cast<uint32_t>(bytes.size() / kPageSize);
  return static_cast<uint16_t>(total_pages_ - used);
}

void EmsDriver::CopyOut(uint16_t physical) {
  const auto& m = frame_[physical];
  if (!m) return;
  auto& bytes = handles_.at(m->handle);
  std::vector<uint8_t> now(kPageSize);
  mem_.ReadLinear(FramePage(physical).Linear(), now);
  // Only what was written through this window goes back, so that a page also mapped into
  // another window keeps the writes made there.
  const std::vector<uint8_t>& before = shown_[physical];
  // If two windows show one page and each changed a different byte, both changes survive; where
  // both changed the same byte, the later copy wins.
  uint8_t* page = bytes.data() + size_t{m->page} * kPageSize;
  for (size_t i = 0; i < kPageSize; ++i)
    if (now[i] != before[i]) page[i] = now[i];
  shown_[physical] = std::move(now);
}

// A handle of 4 pages has 65536 bytes: logical page 3 starts at 49152 and is accepted, page 4
// gives 8Ah. All checks come before the first change, so a failed call leaves the mapping as it
// was.
uint8_t EmsDriver::Map(uint8_t physical, uint16_t logical, uint16_t handle) {
  const auto it = handles_.find(handle);
  if (it == handles_.end()) return 0x83;
  if (physical >= kPhysicalPages) return 0x8B;
  if (logical != 0xFFFF && size_t{logical} * kPageSize >= it->second.size()) return 0x8A;
  // The old page must be saved before its window is reused. This also makes mapping the same page
  // again into the same window keep its writes.
  CopyOut(physical);
  frame_[physical].reset();
  if (logical == 0xFFFF) return 0;
  // The page may be showing elsewhere in the frame with newer contents.
  for (uint16_t p = 0; p < kPhysicalPages; ++p)
    if (frame_[p] && frame_[p]->handle == handle && frame_[p]->page == logical) CopyOut(p);
  const auto page = std::span<const uint8_t>(it->second).subspan(size_t{logical} * kPageSize, kPageSize);
  mem_.WriteLinear(FramePage(physical).Linear(), page);
  // The new snapshot must equal the bytes just copied in, or untouched bytes would later count as
  // written.
  shown_[physical].assign(page.begin(), page.end());
  frame_[physical] = Mapping{handle, logical};
  return 0;
}

void EmsDriver::Int67(Registers& r) {
  uint8_t status = 0;
  switch (r.ah()) {
    case 0x40:
      break;
    case 0x41:
      r.bx = kFrameSegment;
      break;
    case 0x42:
      r.bx = FreePages();
      r.dx = total_pages_;
      break;
    case 0x43: {
      // The order decides the error: with 128 pages in all and 100 free, asking for 200 gives 87h
      // and asking for 120 gives 88h.
      if (r.bx == 0) {
        status = 0x89;
      } else if (r.bx > total_pages_) {
        status = 0x87;
      } else if (r.bx > FreePages()) {
        status = 0x88;
      } else if (handles_.size() >= kMaxHandles) {
        status = 0x85;
      } else {
        // The lowest unused number is taken, starting at 1, so released handles are used again.
        uint16_t handle = 1;
        while (handles_.count(handle)) ++handle;
        handles_[handle].assign(size_t{r.bx} * kPageSize, 0);
        r.dx = handle;
      }
      break;
    }
    case 0x44:
      status = Map(r.al(), r.bx, r.dx);
      break;
    case 0x45: {
      if (!handles_.count(r.dx)) {
        status = 0x83;
        break;
      }
      // Mappings go without a copy, since their pages vanish with the handle. One left behind
      // would make a later CopyOut look up a handle that no longer exists.
      for (auto& m : frame_)
        if (m && m->handle == r.dx) m.reset();
      handles_.erase(r.dx);
      break;
    }
    case 0x46:
      r.set_al(version_);
      break;
    default:
      status = 0x84;
  }
  r.set_ah(status);
}

}  // namespace quirn
