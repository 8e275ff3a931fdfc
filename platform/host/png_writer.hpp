#pragma once
// Writes a rendered frame as an 8-bit RGB PNG, one pixel for one pixel.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/display.hpp"

namespace quirn::host {

// The PNG file of `frame`, which must be non-empty and consistent.
std::vector<uint8_t> EncodePng(const Frame& frame);

// False with `error` set when the file cannot be written.
bool WritePng(const Frame& frame, const std::string& path, std::string& error);

}  // namespace quirn::host
