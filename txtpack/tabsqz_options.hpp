#pragma once
// The options behind the two file names, read from left to right.
#include <optional>
#include <string>
#include <vector>

#include "txtpack/tabsqz_state.hpp"

namespace quirn::txtpack {

// Applies options[0..] to `state`. The first bad option ends the reading: its message (without
// line end) is returned and nothing after it is looked at.
std::optional<std::string> ReadOptions(const std::vector<std::string>& options, TabSqzState& state);

}  // namespace quirn::txtpack
