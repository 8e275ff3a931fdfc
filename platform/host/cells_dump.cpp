/*
 * Builds the whole dump in memory, in one pass for characters and one for attributes, then writes
 * it with a single call.
 */
#include "platform/host/cells_dump.hpp"

#include <cstdio>

#include "platform/host/cp437.hpp"

namespace quirn::host {

std::string CellsDumpText(const TextScanout& text) {
  std::string out;
  // Cells are stored row after row: with 80 columns, row 2, column 5 is entry 165.
  const auto cell = [&](int row, int column) -> const TextCell& {
    return text.cells[static_cast<size_t>(row * text.columns + column)];
  };
  std::string line;
  for (int r = 0; r < text.rows; ++r) {
    line.clear();
    for (int c = 0; c < text.columns; ++c) AppendUtf8(line, Cp437ToUnicode(cell(r, c).character));
    out += line + '\n';
  }
  out += '\n';
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int r = 0; r < text.rows; ++r) {
    line.clear();
    for (int c = 0; c < text.columns; ++c) {
      const uint8_t a = cell(r, c).attribute;
      line += kHex[a >> 4];
      line += kHex[a & 0x0F];
    }
    out += line + '\n';
  }
  return out;
}

bool WriteCellsDump(const TextScanout& text, const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const std::string dump = CellsDumpText(text);
  const bool written = std::fwrite(dump.data(), 1, dump.size(), out) == dump.size();
  // fclose runs first, so the file is closed even after a short write, and a failed final flush
  // also returns false.
  return std::fclose(out) == 0 && written;
}

}  // namespace quirn::host
