#pragma once
// The program's heap: blocks are taken at the size needed and given back with that size. Its
// capacity is a machine setting, so the "largest free block" rules of the programs can be met
// and tested. Blocks live in host memory; the budget is what the DOS heap would allow.
#include <cstdint>

namespace quirn {

class Heap {
 public:
  static constexpr uint32_t kGranularity = 8;  // every block is rounded up to this

  explicit Heap(uint32_t capacity) : capacity_(capacity) {}
  ~Heap();
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  // nullptr when the block does not fit.
  void* Allocate(uint32_t size);
  void Release(void* block, uint32_t size);

  // The largest block that can be had now, and all free memory. There is no fragmentation, so
  // both are the same.
  uint32_t MaxAvail() const { return capacity_ - used_; }
  uint32_t MemAvail() const { return capacity_ - used_; }
  uint32_t Used() const { return used_; }
  uint32_t Capacity() const { return capacity_; }

 private:
  static uint32_t Rounded(uint32_t size) { return (size + kGranularity - 1) / kGranularity * kGranularity; }
  uint32_t capacity_;
  uint32_t used_ = 0;
  // The last large block given back, kept for the next request of its size: a program that
  // takes and frees one work block per line would otherwise have the host allocator trim and
  // fault in its pages again for every line.
  void* spare_ = nullptr;
  uint32_t spare_size_ = 0;
};

}  // namespace quirn
