#pragma once
// A small model of a terminal for the tests: applies the sequences the terminal displays send
// (cursor position, colours, margins and index, clear, modes) to a grid of cells, so a test can
// compare what a user would see with the screen that was drawn.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quirn::test {

struct VtCell {
  char32_t ch = U' ';
  uint32_t fg = 0xFFFFFFFF, bg = 0xFFFFFFFF;  // 0xFFFFFFFF: the terminal's default colour
  int colour256_fg = -1, colour256_bg = -1;
};

class VtModel {
 public:
  VtModel(int columns, int rows);
  void Apply(std::string_view bytes);
  const VtCell& At(int row, int column) const { return cells_[static_cast<size_t>(row * columns_ + column)]; }
  // Glyphs written since the last call (counts characters put on the screen).
  int TakeGlyphCount();
  bool ModeSet(const std::string& private_mode) const { return modes_.count(private_mode) > 0; }
  bool alternate_screen() const { return ModeSet("1049"); }
  // Pushes less pops of the kitty keyboard protocol's modes.
  int kitty_pushed() const { return kitty_pushed_; }
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }

 private:
  void Csi(std::string_view params, char final);
  void Put(char32_t ch);
  void ScrollUp(int top, int bottom);
  void ScrollDown(int top, int bottom);
  int columns_, rows_;
  std::vector<VtCell> cells_;
  int row_ = 0, column_ = 0;
  int top_ = 0, bottom_;
  VtCell pen_;
  std::set<std::string> modes_;
  int glyphs_ = 0;
  int kitty_pushed_ = 0;
  std::string pending_;
};

}  // namespace quirn::test
