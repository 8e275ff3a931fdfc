#pragma once
// The `cells` snapshot of the screen, as the input script's `cells` action writes it:
//
//   one line per character row: its characters as CP437 glyphs in UTF-8
//   one empty line
//   one line per character row: each cell's attribute as two upper-case hex digits
//
// Lines end with LF.
#include <string>

#include "platform/host/display.hpp"

namespace quirn::host {

std::string CellsDumpText(const TextScanout& text);
// False when the file cannot be written whole.
bool WriteCellsDump(const TextScanout& text, const std::string& path);

}  // namespace quirn::host
