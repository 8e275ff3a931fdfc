#pragma once
// The one number syntax of the menu file and the memory parameters: optional leading blanks, an
// optional sign, then decimal digits or "$" and hexadecimal digits, and nothing else.
#include <cstdint>
#include <optional>
#include <string_view>

namespace quirn::switcher {

// The 32-bit value, or nothing when the text is not a number. Decimal values must fit the
// signed range; hexadecimal ones take up to eight digits and wrap into it ($FFFFFFFF is -1).
std::optional<int32_t> ParseNumber(std::string_view text);

// Where only the low 16 bits count, as a signed value.
inline int16_t Low16(int32_t n) { return static_cast<int16_t>(static_cast<uint32_t>(n) & 0xFFFFu); }

}  // namespace quirn::switcher
