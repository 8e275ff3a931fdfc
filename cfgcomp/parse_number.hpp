#pragma once
#include <cstdint>

#include "common/short_string.hpp"

namespace quirn::cfgcomp {

// A number of the configuration text: "$" and up to 8 hexadecimal digits, or an integer with
// optional leading blanks and sign, written in decimal or as "$" and hexadecimal digits, that
// fits in 32 bits signed.
bool ParseNumber(const ShortString& text, int32_t& value);

}  // namespace quirn::cfgcomp
