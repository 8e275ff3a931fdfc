#pragma once
// Bytes of a heap block. On DOS every block of the heap may lie in a segment of its own and is
// reached through a far pointer; on the host a block is plain memory. The text, its lines and
// the line reader's buffers are held this way, so that one source serves both builds: reads and
// writes go through At/Put and the copies below, never through a raw pointer.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quirn {

class FarBytes {
 public:
  FarBytes() = default;
#ifdef QUIRN_DOS
  FarBytes(uint16_t segment, uint16_t offset) : seg_(segment), off_(offset) {}
  uint16_t segment() const { return seg_; }
  uint16_t offset() const { return off_; }
  bool IsNull() const { return seg_ == 0 && off_ == 0; }
  // The offset wraps within the segment, as on the processor.
  FarBytes operator+(uint32_t n) const { return FarBytes(seg_, static_cast<uint16_t>(off_ + n)); }
  uint8_t operator[](size_t i) const;
  void Put(uint32_t i, uint8_t value) const;
#else
  explicit FarBytes(uint8_t* p) : p_(p) {}
  explicit FarBytes(void* p) : p_(static_cast<uint8_t*>(p)) {}
  // The host's plain pointer, for host-only code (file reads into a reader's window).
  uint8_t* Near() const { return p_; }
  bool IsNull() const { return p_ == nullptr; }
  FarBytes operator+(uint32_t n) const { return FarBytes(p_ + n); }
  uint8_t operator[](size_t i) const { return p_[i]; }
  void Put(uint32_t i, uint8_t value) const { p_[i] = value; }
#endif
  bool operator==(const FarBytes&) const = default;

 private:
#ifdef QUIRN_DOS
  uint16_t seg_ = 0;
  uint16_t off_ = 0;
#else
  uint8_t* p_ = nullptr;
#endif
};

// Copies of `count` bytes between blocks and the data segment; the ranges do not overlap.
#ifdef QUIRN_DOS
void CopyFar(FarBytes to, FarBytes from, uint32_t count);
void CopyToNear(uint8_t* to, FarBytes from, uint32_t count);
void CopyFromNear(FarBytes to, const uint8_t* from, uint32_t count);
void FillFar(FarBytes to, uint32_t count, uint8_t value);

// FS is the viewer's far-data segment register: the compiler itself never uses it.
inline uint8_t FarBytes::operator[](size_t i) const {
  uint8_t v;
  __asm__ volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %b0"
                   : "=q"(v)
                   : "r"(seg_), "r"(uint32_t{static_cast<uint16_t>(off_ + i)})
                   : "memory");
  return v;
}

inline void FarBytes::Put(uint32_t i, uint8_t value) const {
  __asm__ volatile("movw %w0, %%fs\n\tmovb %b2, %%fs:(%k1)"
                   :
                   : "r"(seg_), "r"(uint32_t{static_cast<uint16_t>(off_ + i)}), "q"(value)
                   : "memory");
}
#else
// No call with 0 bytes: a null block's pointer must not reach memcpy.
inline void CopyFar(FarBytes to, FarBytes from, uint32_t count) {
  if (count) std::memcpy(to.Near(), from.Near(), count);
}
inline void CopyToNear(uint8_t* to, FarBytes from, uint32_t count) {
  if (count) std::memcpy(to, from.Near(), count);
}
inline void CopyFromNear(FarBytes to, const uint8_t* from, uint32_t count) {
  if (count) std::memcpy(to.Near(), from, count);
}
inline void FillFar(FarBytes to, uint32_t count, uint8_t value) {
  if (count) std::memset(to.Near(), value, count);
}
#endif

}  // namespace quirn
