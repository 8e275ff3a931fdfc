/*
 * Hands out malloc blocks against a byte budget.
 */
#include "platform/runtime/heap.hpp"

#include <cstdlib>

namespace quirn {

void* Heap::Allocate(uint32_t size) {
  const uint32_t need = Rounded(size == 0 ? 1 : size);
  if (need > MaxAvail()) return nullptr;
  void* block = std::malloc(need);
  if (!block) return nullptr;
  used_ += need;
  return block;
}

void Heap::Release(void* block, uint32_t size) {
  if (!block) return;
  std::free(block);
  // Must mirror Allocate's rounding, with the same size: 0 was charged as 8, 9 as 16.
  used_ -= Rounded(size == 0 ? 1 : size);
}

}  // namespace quirn
