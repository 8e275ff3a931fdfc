#pragma once
// Zero-terminated strings in the virtual PC's memory, as DOS and the BIOS hand them over.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/memory.hpp"

namespace quirn {

// The bytes at `p` up to the zero byte, at most `max` of them.
std::string ReadAsciiz(const Memory& mem, FarPtr p, size_t max = 255);
// `s` and a zero byte at `p`.
void WriteAsciiz(Memory& mem, FarPtr p, std::string_view s);

}  // namespace quirn
