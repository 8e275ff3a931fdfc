/*
 * Writes the screen as text in two passes over the cells, characters first and attributes second;
 * the overload that takes a path opens the file and hands its stream to the other.
 */
#include "platform/host/cells_dump.hpp"

#include <fstream>

#include "platform/host/cp437.hpp"

namespace quirn::host {

void WriteCellsDump(const TextScanout& text, std::ostream& out) {
  const auto cell = [&](int row, int column) -> const TextCell& {
    return text.cells[static_cast<size_t>(row * text.columns + column)];
  };
  std::string line;
  for (int r = 0; r < text.rows; ++r) {
    line.clear();
    for (int c = 0; c < text.columns; ++c) AppendUtf8(line, Cp437ToUnicode(cell(r, c).character));
    out << line << '\n';
  }
  out << '\n';
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int r = 0; r < text.rows; ++r) {
    line.clear();
    for (int c = 0; c < text.columns; ++c) {
      const uint8_t a = cell(r, c).attribute;
      line += kHex[a >> 4];
      line += kHex[a & 0x0F];
    }
    out << line << '\n';
  }
}

bool WriteCellsDump(const TextScanout& text, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  WriteCellsDump(text, out);
  // Pushes buffered bytes out before the state is read, so a failed write, such as on a full disk,
  // still returns false.
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace quirn::host
