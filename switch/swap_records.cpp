#include "switch/swap_records.hpp"

#include <vector>

namespace quirn::switcher {

void CopyParagraphs(Memory& mem, uint16_t from, uint16_t to, uint32_t paragraphs) {
  std::vector<uint8_t> buf(static_cast<size_t>(paragraphs) * 16);
  for (uint32_t i = 0; i < paragraphs; ++i)
    mem.ReadBlock(FarPtr{static_cast<uint16_t>(from + i), 0}, std::span<uint8_t>(buf.data() + i * 16, 16));
  for (uint32_t i = 0; i < paragraphs; ++i)
    mem.WriteBlock(FarPtr{static_cast<uint16_t>(to + i), 0}, std::span<const uint8_t>(buf.data() + i * 16, 16));
}

}  // namespace quirn::switcher
