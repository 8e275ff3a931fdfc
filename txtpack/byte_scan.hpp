#pragma once
// Looking at eight bytes of a line at once: a word's bytes that equal a given value are marked
// in bit 7 of each, exactly (no false marks above a true one), so masks can be combined freely.
#include <bit>
#include <cstdint>
#include <cstring>

namespace quirn::txtpack {

inline uint64_t Load8(const uint8_t* at) {
  uint64_t word;
  std::memcpy(&word, at, 8);
  return word;
}

inline uint64_t BytesEqual(uint64_t word, uint8_t c) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  const uint64_t x = word ^ (c * 0x0101010101010101ull);
  return ~(((x & kLow7) + kLow7) | x) & kHigh;
}

// Index (0 to 7) of the first byte in memory order that a non-zero mask marks.
inline uint32_t FirstMarked(uint64_t mask) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<uint32_t>(std::countr_zero(mask) >> 3);
  } else {
    return static_cast<uint32_t>(std::countl_zero(mask) >> 3);
  }
}

}  // namespace quirn::txtpack
