#pragma once
// The packer's settings, taken from its command line.
#include <cstdint>

#include "common/short_string.hpp"

namespace quirn::txtpack {

enum LineEnd : uint8_t { kCrLf = 0, kCrOnly = 1, kLfOnly = 2 };

struct TabSqzState {
  uint8_t Level = 1;  // 0..3
  uint8_t LineEndMode = kCrLf;
  ShortString InName;
  ShortString OutName;
};

}  // namespace quirn::txtpack
