#include "platform/runtime/heap.hpp"

#include <cstdlib>

namespace quirn {

namespace {
// Blocks from this size on are kept for reuse; smaller ones the host allocator recycles well.
constexpr uint32_t kSpareFrom = 4096;
}  // namespace

Heap::~Heap() { std::free(spare_); }

void* Heap::Allocate(uint32_t size) {
  const uint32_t need = Rounded(size == 0 ? 1 : size);
  if (need > MaxAvail()) return nullptr;
  void* block;
  if (spare_ && spare_size_ == need) {
    block = spare_;
    spare_ = nullptr;
  } else {
    block = std::malloc(need);
    if (!block) return nullptr;
  }
  used_ += need;
  return block;
}

void Heap::Release(void* block, uint32_t size) {
  if (!block) return;
  const uint32_t rounded = Rounded(size == 0 ? 1 : size);
  used_ -= rounded;
  if (rounded >= kSpareFrom) {
    std::free(spare_);
    spare_ = block;
    spare_size_ = rounded;
  } else {
    std::free(block);
  }
}

}  // namespace quirn
