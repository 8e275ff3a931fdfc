#pragma once
// The text screen drawn on a terminal with ANSI sequences: it remembers what it has drawn and
// sends only the cells that changed, moving whole regions with the terminal's scrolling when
// the rows moved up or down by one.
//
// The terminal draws whole rows, exactly as many as the screen has (its lines by the height
// of a character row): each shows the character row that covers most of its scan lines, so a
// text resting between two rows (a preset row scan) keeps the rows, and the status line below
// a split screen, where they are. A terminal with fewer rows shows the screen's first rows and
// the screen's last row on its own last row (a program's status line stays in sight); one with
// fewer columns shows the left part. A terminal smaller than the screen says so, once for each
// size, on its last row for kNoteTime.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/display.hpp"

namespace quirn::host {

class TerminalScreen {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kNoteTime{3};
  // True colour (38;2;r;g;b) or the nearest of the 256-colour palette.
  enum class Colours { kTrue, k256 };
  explicit TerminalScreen(Colours colours) : colours_(colours) {}

  // The terminal's size; a change draws everything again.
  void SetTerminalSize(int columns, int rows);
  // What the terminal shows is unknown (just opened, or drawn over): the next update clears it
  // and draws every cell.
  void Invalidate();
  // Appends to `out` what takes the terminal from the last drawn screen to `text` at `now`.
  void Update(const TextScanout& text, std::string& out, Clock::time_point now);
  void Update(const TextScanout& text, std::string& out) { Update(text, out, Clock::now()); }

 private:
  struct Shown {
    uint8_t character = 0;
    uint32_t fg = kUnknown, bg = kUnknown;
    bool operator==(const Shown&) const = default;
  };
  static constexpr uint32_t kUnknown = 0xFFFFFFFF;  // no 0x00RRGGBB colour

  // The rows of `text` the terminal's rows show, top to bottom.
  void LayOut(const TextScanout& text);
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
  std::vector<int> layout_;  // per drawn row, the row of the scan-out it shows
  std::vector<int> steady_;  // per row of the screen, the row of the scan-out that covers it
  int screen_rows_ = 0;
  // The note that the terminal is too small: its text, until when it shows, and the sizes it
  // was shown for (terminal columns, rows, screen columns, rows).
  std::string note_;
  Clock::time_point note_until_{};
  int noted_[4] = {0, 0, 0, 0};
};

}  // namespace quirn::host
