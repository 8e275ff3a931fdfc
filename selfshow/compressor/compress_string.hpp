#pragma once
// The compressor over a text held in memory: the stream it writes, or nothing when it fails.
#include <optional>
#include <string>
#include <string_view>

namespace quirn::selfshow {

std::optional<std::string> CompressString(std::string_view text);

}  // namespace quirn::selfshow
