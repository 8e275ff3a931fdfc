// The searches that look at 8 or 16 bytes at once find what a byte-by-byte loop finds, at every
// length and wherever in a word or vector the byte lies.
#include "txtpack/line_reader/byte_scan.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace quirn::txtpack {
namespace {

uint32_t PlainEndOfLastOfTwo(const std::vector<uint8_t>& s, uint32_t count, uint8_t a, uint8_t b) {
  for (uint32_t k = count; k > 0; --k)
    if (s[k - 1] == a || s[k - 1] == b) return k;
  return 0;
}

uint32_t PlainEndOfLastBelow(const std::vector<uint8_t>& s, uint32_t count, uint8_t limit) {
  for (uint32_t k = count; k > 0; --k)
    if (s[k - 1] < limit) return k;
  return 0;
}

uint32_t PlainFirstOfThree(const std::vector<uint8_t>& s, uint32_t room, uint8_t a, uint8_t b, uint8_t c) {
  for (uint32_t k = 0; k < room; ++k)
    if (s[k] == a || s[k] == b || s[k] == c) return k;
  return room;
}

TEST(ByteScan, WideSearchesFindWhatALoopFinds) {
  std::mt19937 rng(7);
  for (uint32_t size : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 100u, 1000u}) {
    for (int round = 0; round < 40; ++round) {
      // Sparse hits, and bytes on both sides of every value searched for.
      std::vector<uint8_t> s(size);
      for (auto& c : s) c = static_cast<uint8_t>(rng() % 8 == 0 ? 9 + rng() % 6 : 40 + rng() % 200);
      for (uint32_t count = 0; count <= size; count += 1 + size / 16) {
        const FarBytes bytes(s.data());
        EXPECT_EQ(EndOfLastOfTwo(bytes, count, 13, 10), PlainEndOfLastOfTwo(s, count, 13, 10)) << size << " " << count;
        EXPECT_EQ(EndOfLastBelow(bytes, count, 46), PlainEndOfLastBelow(s, count, 46)) << size << " " << count;
        EXPECT_EQ(FindFirstOfThree(bytes, count, 9, 13, 10), PlainFirstOfThree(s, count, 9, 13, 10))
            << size << " " << count;
      }
    }
  }
}

}  // namespace
}  // namespace quirn::txtpack
