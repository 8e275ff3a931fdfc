/*
 * Keeps one bit per byte value, so a lookup is a single bit test and adding another set is one OR.
 */
#pragma once
// A set of 8-bit characters, as the reader's delimiter sets are.
#include <bitset>
#include <cstdint>
#include <initializer_list>

namespace quirn::cfgcomp {

class CharSet {
 public:
  CharSet() = default;
  CharSet(std::initializer_list<char> chars) {
    for (char c : chars) Add(c);
  }
  // The cast maps characters from 80h up, negative where char is signed, to 128 to 255.
  void Add(char c) { bits_.set(static_cast<uint8_t>(c)); }
  void Add(const CharSet& o) { bits_ |= o.bits_; }
  bool Has(char c) const { return bits_.test(static_cast<uint8_t>(c)); }

 private:
  std::bitset<256> bits_;
};

inline constexpr char kTab = '\x09';
inline constexpr char kLf = '\x0A';
inline constexpr char kCr = '\x0D';
inline constexpr char kEofMark = '\x1A';
inline constexpr char kBel = '\x07';

}  // namespace quirn::cfgcomp
