#pragma once
// The text screen drawn on a terminal with ANSI sequences: it remembers what it has drawn and
// sends only the cells that changed, moving whole regions with the terminal's scrolling when
// the rows moved up or down by one.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/display.hpp"

namespace quirn::host {

class TerminalScreen {
 public:
  // True colour (38;2;r;g;b) or the nearest of the 256-colour palette.
  enum class Colours { kTrue, k256 };
  explicit TerminalScreen(Colours colours) : colours_(colours) {}

  // The terminal's size. The screen is drawn from the top left: the columns and rows that fit.
  void SetTerminalSize(int columns, int rows);
  // What the terminal shows is unknown (just opened, or drawn over): the next update clears it
  // and draws every cell.
  void Invalidate();
  // Appends to `out` what takes the terminal from the last drawn screen to `text`.
  void Update(const TextScanout& text, std::string& out);

 private:
  struct Shown {
    uint8_t character = 0;
    uint32_t fg = kUnknown, bg = kUnknown;
    bool operator==(const Shown&) const = default;
  };
  static constexpr uint32_t kUnknown = 0xFFFFFFFF;  // no 0x00RRGGBB colour

  void Scroll(std::vector<Shown>& next, std::string& out);
  void ScrollRegion(int top, int bottom, bool up, std::string& out);
  bool RowEquals(const std::vector<Shown>& a, int ra, int rb) const;
  void MoveTo(int row, int column, std::string& out);
  void SetPen(uint32_t fg, uint32_t bg, std::string& out);
  void AppendColour(uint32_t rgb, bool background, std::string& out) const;

  Colours colours_;
  int term_columns_ = 80, term_rows_ = 25;
  int width_ = 0, height_ = 0;  // the drawn part
  bool cleared_ = false;        // false: clear the terminal before the next update
  std::vector<Shown> shown_;    // width_ * height_
  int row_ = -1, column_ = -1;  // the terminal's cursor, -1 unknown
  uint32_t pen_fg_ = kUnknown, pen_bg_ = kUnknown;
  int cursor_shown_ = -1;  // -1 unknown, 0 hidden, 1 shown
};

}  // namespace quirn::host
