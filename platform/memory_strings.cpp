/*
 * Moves zero-terminated text between host strings and the machine's memory.
 */
#include "platform/memory_strings.hpp"

#include <cstdint>
#include <span>

namespace quirn {

std::string ReadAsciiz(const Memory& mem, FarPtr p, size_t max) {
  std::string s;
  // The length is tested before the read: with max 3, "ABCD" gives "ABC" and the fourth byte stays
  // unread.
  for (uint8_t c; s.size() < max && (c = mem.Read8(p)) != 0; p = p + 1) s += static_cast<char>(c);
  return s;
}

void WriteAsciiz(Memory& mem, FarPtr p, std::string_view s) {
  mem.WriteBlock(p, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
  mem.Write8(p + static_cast<uint16_t>(s.size()), 0);
}

}  // namespace quirn
