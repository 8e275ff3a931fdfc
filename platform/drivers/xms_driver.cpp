/*
 * Serves extended memory to the program out of host vectors, one per handle. The constructor hooks
 * INT 2Fh, through which a program learns the far entry point; calls to that address arrive in
 * Call, which works on the registers in place. Allocation, freeing and moves share one map of
 * blocks, and the free size is worked out from it on each request, so no separate count can drift.
 */
#include "platform/drivers/xms_driver.hpp"

#include "platform/machine.hpp"

namespace quirn {

namespace {
constexpr uint16_t kMaxHandles = 32;
}

XmsDriver::XmsDriver(Machine& m) : mem_(m.memory) {
  // The cap at FFFFh KiB lets function 08h report the size in 16-bit registers. A size of 0
  // returns before the hook, leaving INT 2Fh as it was.
  total_kb_ = static_cast<uint32_t>(std::min<uint64_t>(m.settings.GetNumber("XMS", 4096), 0xFFFF));
  if (!present()) return;
  entry_ = m.callbacks.Register([this](Machine&, Registers& r) { Call(r); });
  // Read before the new vector goes in; otherwise Multiplex would chain to itself.
  previous_2f_ = m.memory.Vector(0x2F);
  m.memory.SetVector(0x2F, m.callbacks.Register([this](Machine& mm, Registers& r) { Multiplex(mm, r); }));
}

void XmsDriver::Multiplex(Machine& m, Registers& r) {
  if (r.ax == 0x4300) {
    r.set_al(0x80);
  } else if (r.ax == 0x4310) {
    r.es = entry_.seg;
    r.bx = entry_.off;
  } else {
    m.CallFar(previous_2f_, r);  // other multiplex numbers belong to whoever was there before
  }
}

// The difference cannot wrap below zero, because function 09h grants no more than this result.
uint32_t XmsDriver::FreeKb() const {
  uint32_t used = 0;
  for (const auto& [handle, bytes] : blocks_) used += static_cast<uint32_t>(bytes.size() / 1024);
  return total_kb_ - used;
}

// Both sides are checked before a byte is copied, so a refused move changes nothing.
uint8_t XmsDriver::Move(FarPtr record) {
  const uint32_t length = mem_.Read32(record);
  const uint16_t src_handle = mem_.Read16(record + 4);
  const uint32_t src_offset = mem_.Read32(record + 6);
  const uint16_t dst_handle = mem_.Read16(record + 10);
  const uint32_t dst_offset = mem_.Read32(record + 12);
  if (length % 2) return 0xA7;

  // Each side is a span of a block, or of conventional memory below 1 MiB (handle 0).
  struct Side {
    uint8_t* block;   // nullptr for conventional memory
    uint32_t linear;  // conventional memory only
  };
  auto locate = [&](uint16_t handle, uint32_t offset, uint8_t bad_handle, uint8_t bad_offset, Side& side) -> uint8_t {
    if (handle == 0) {
      side = Side{nullptr, FarPtr::FromPacked(offset).Linear()};
      return uint64_t{side.linear} + length > Memory::kSize ? bad_offset : 0;
    }
    const auto it = blocks_.find(handle);
    if (it == blocks_.end()) return bad_handle;
    // The 64-bit sum cannot wrap: offset FFFFFFF0h with length 20h gives 100000010h and fails,
    // where 32 bits would give 10h and pass.
    if (uint64_t{offset} + length > it->second.size()) return bad_offset;
    side = Side{it->second.data() + offset, 0};
    return 0;
  };
  Side src{}, dst{};
  if (const uint8_t e = locate(src_handle, src_offset, 0xA3, 0xA4, src)) return e;
  if (const uint8_t e = locate(dst_handle, dst_offset, 0xA5, 0xA6, dst)) return e;
  std::vector<uint8_t> staging(length);  // overlapping moves within a block come out right
  if (src.block)
    std::copy_n(src.block, length, staging.begin());
  else
    mem_.ReadLinear(src.linear, staging);
  if (dst.block)
    std::copy(staging.begin(), staging.end(), dst.block);
  else
    mem_.WriteLinear(dst.linear, staging);
  return 0;
}

void XmsDriver::Call(Registers& r) {
  uint8_t error = 0;
  switch (r.ah()) {
    case 0x00:
      r.ax = 0x0300;
      r.bx = 0x0300;
      r.dx = 0;  // no high memory area
      return;
    // Returns past the common ending, since AX carries a size here and not the success flag.
    case 0x08: {
      const uint32_t free_kb = FreeKb();
      r.ax = static_cast<uint16_t>(free_kb);
      r.dx = static_cast<uint16_t>(free_kb);
      r.bx = static_cast<uint16_t>(r.bx & 0xFF00) | (free_kb ? 0 : 0xA0);
      return;
    }
    case 0x09:
      if (blocks_.size() >= kMaxHandles) {
        error = 0xA1;
      } else if (r.dx > FreeKb()) {
        error = 0xA0;
      } else {
        // Numbering starts at 1 because 0 means conventional memory. The count check above leaves
        // a number free in 1..32, so the search ends there.
        uint16_t handle = 1;
        while (blocks_.count(handle)) ++handle;
        blocks_[handle].assign(size_t{r.dx} * 1024, 0);
        r.dx = handle;
      }
      break;
    case 0x0A:
      if (!blocks_.erase(r.dx)) error = 0xA2;
      break;
    case 0x0B:
      error = Move(FarPtr{r.ds, r.si});
      break;
    case 0x0E: {
      const auto it = blocks_.find(r.dx);
      if (it == blocks_.end()) {
        error = 0xA2;
        break;
      }
      r.bx = static_cast<uint16_t>(kMaxHandles - blocks_.size());  // BH lock count 0, BL free handles
      r.dx = static_cast<uint16_t>(it->second.size() / 1024);
      break;
    }
    default:
      error = 0x80;
  }
  if (error) {
    r.ax = 0;
    r.bx = static_cast<uint16_t>((r.bx & 0xFF00) | error);
  } else {
    r.ax = 1;
  }
}

}  // namespace quirn
