#pragma once
// The status line in buffer row 0, built as one string with an inline markup:
//   "|" hex digit   foreground colour          "|g" hex digit  background colour
//   "|o"            back to StatAttr           "|l" char       that char to the row's end
//   "||"            a single "|"
#include <array>
#include <cstdint>
#include <string_view>

#include "viewmod/viewer_state.hpp"

namespace quirn {
class Machine;
}

namespace quirn::viewmod {

struct Cell {
  uint8_t character;
  uint8_t attribute;
  bool operator==(const Cell&) const = default;
};

using CellRow = std::array<Cell, kMaxColumns>;
// The string with its markup: well over what a row of 255 columns shows.
using StatusString = FixedString<512>;

// The cells of a row of `columns` (the rest of the row as blanks) from a marked-up string.
CellRow RenderMarkup(std::string_view text, uint8_t base_attr, uint16_t columns);
// The status line's string for the view as it stands.
StatusString StatusText(const ViewerState& s);
// The text position just after the last line shown above the status line.
int32_t ScreenEndPosition(const ViewerState& s);
// Writes row 0: the string, the position bar, and the speed arrows at the right end.
void DrawStatusLine(Machine& m, const ViewerState& s, bool moving, bool shift);

}  // namespace quirn::viewmod
