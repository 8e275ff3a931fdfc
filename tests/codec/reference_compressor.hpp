#pragma once
// A second compressor, written plainly one byte and one bit at a time with the tables laid out
// as separate arrays, to hold the module's stream against byte for byte.
#include <string>

namespace quirn::test {

std::string ReferenceCompress(const std::string& text);

}  // namespace quirn::test
