#pragma once
// Writes a rendered frame as an 8-bit RGB PNG, one pixel for one pixel.
#include <string>

#include "platform/host/display.hpp"

namespace quirn::host {

// False with `error` set when the file cannot be written.
bool WritePng(const Frame& frame, const std::string& path, std::string& error);

}  // namespace quirn::host
