/*
 * Copies a range of bytes between two linear addresses through a temporary buffer.
 */
#include "switch/swap_records.hpp"

#include <vector>

namespace quirn::switcher {

void CopyLinear(Memory& mem, uint32_t from, uint32_t to, uint32_t bytes) {
  std::vector<uint8_t> buf(bytes);
  mem.ReadLinear(from, buf);
  mem.WriteLinear(to, buf);
}

}  // namespace quirn::switcher
