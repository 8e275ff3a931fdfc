/*
 * Draws a text screen on a terminal by comparing the wanted cells with a record of what the
 * terminal shows. Update lays out the rows, builds the wanted cells, lets Scroll shift rows that
 * only moved, then sends the cells that still differ. The helpers share the recorded cells, cursor
 * position and pen colours, and a record must change together with the bytes appended for it, or
 * later updates leave out output the terminal needs. An unknown value in the record matches no
 * real one and so forces fresh output.
 */
#include "platform/host/terminal_screen.hpp"

#include <algorithm>
#include <cstdlib>

#include "platform/host/cp437.hpp"

namespace quirn::host {

namespace {

// Collects the digits last to first, then appends them reversed. The do loop makes 0 come out as
// one digit; n must not be negative.
void AppendNumber(std::string& out, int n) {
  char buf[12];
  int len = 0;
  do {
    buf[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += buf[--len];
}

// The 256-colour palette: a 6x6x6 cube from 16 and a grey ramp from 232.
int Nearest256(uint32_t rgb) {
  const int r = static_cast<int>(rgb >> 16 & 0xFF), g = static_cast<int>(rgb >> 8 & 0xFF),
            b = static_cast<int>(rgb & 0xFF);
  constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  auto level = [&](int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
      if (std::abs(kLevels[i] - v) < std::abs(kLevels[best] - v)) best = i;
    return best;
  };
  const int lr = level(r), lg = level(g), lb = level(b);
  auto distance = [&](int cr, int cg, int cb) {
    return (cr - r) * (cr - r) + (cg - g) * (cg - g) + (cb - b) * (cb - b);
  };
  // The nearest cube colour and the nearest grey compete, and a tie goes to the cube. For 0x808080
  // the cube offers 135 in each channel (index 102, distance 3 * 49 = 147) and the ramp offers 8 +
  // 10 * 12 = 128 (distance 0), so the result is 232 + 12 = 244.
  const int cube = 16 + 36 * lr + 6 * lg + lb;
  const int cube_distance = distance(kLevels[lr], kLevels[lg], kLevels[lb]);
  // Adding 5 before the division rounds to the nearest step; the clamp keeps very dark and very
  // bright colours within the ramp's 24 greys.
  const int grey_step = std::clamp(((r + g + b) / 3 - 8 + 5) / 10, 0, 23);
  const int grey = 8 + 10 * grey_step;
  return distance(grey, grey, grey) < cube_distance ? 232 + grey_step : cube;
}

}  // namespace

void TerminalScreen::SetTerminalSize(int columns, int rows) {
  if (columns == term_columns_ && rows == term_rows_) return;
  term_columns_ = columns;
  term_rows_ = rows;
  Invalidate();
}

void TerminalScreen::Invalidate() { cleared_ = false; }

// Compares row ra of `a` with row rb of the record. Testing the first cell for kUnknown is enough,
// because clearing and scrolling mark whole rows unknown and the drawing pass then fills them
// completely.
bool TerminalScreen::RowEquals(const std::vector<Shown>& a, int ra, int rb) const {
  const auto* x = &a[static_cast<size_t>(ra * width_)];
  const auto* y = &shown_[static_cast<size_t>(rb * width_)];
  if (y->fg == kUnknown) return false;
  return std::equal(x, x + width_, y);
}

// Rows and columns count from 0 here and from 1 in the sequence. An unknown position is -1, which
// equals no target, so the move is then sent.
void TerminalScreen::MoveTo(int row, int column, std::string& out) {
  if (row == row_ && column == column_) return;
  out += "\x1b[";
  AppendNumber(out, row + 1);
  out += ';';
  AppendNumber(out, column + 1);
  out += 'H';
  row_ = row;
  column_ = column;
}

void TerminalScreen::AppendColour(uint32_t rgb, bool background, std::string& out) const {
  out += background ? "48;" : "38;";
  if (colours_ == Colours::kTrue) {
    out += "2;";
    AppendNumber(out, static_cast<int>(rgb >> 16 & 0xFF));
    out += ';';
    AppendNumber(out, static_cast<int>(rgb >> 8 & 0xFF));
    out += ';';
    AppendNumber(out, static_cast<int>(rgb & 0xFF));
  } else {
    out += "5;";
    AppendNumber(out, Nearest256(rgb));
  }
}

// Sends only the colours that changed, joined in one sequence; the unchanged one stays in force on
// the terminal.
void TerminalScreen::SetPen(uint32_t fg, uint32_t bg, std::string& out) {
  if (fg == pen_fg_ && bg == pen_bg_) return;
  out += "\x1b[";
  if (fg != pen_fg_) AppendColour(fg, false, out);
  if (fg != pen_fg_ && bg != pen_bg_) out += ';';
  if (bg != pen_bg_) AppendColour(bg, true, out);
  out += 'm';
  pen_fg_ = fg;
  pen_bg_ = bg;
}

void TerminalScreen::ScrollRegion(int top, int bottom, bool up, std::string& out) {
  // Margins, then an index at the bottom margin (or a reverse index at the top one) moves the
  // lines between them; the line that comes in is drawn afresh.
  out += "\x1b[";
  AppendNumber(out, top + 1);
  out += ';';
  AppendNumber(out, bottom + 1);
  out += 'r';
  // Setting or resetting the margins moves the terminal's cursor, so the position is forgotten
  // both times; otherwise MoveTo could skip a move that is needed.
  row_ = column_ = -1;
  MoveTo(up ? bottom : top, 0, out);
  out += up ? "\x1b" "D" : "\x1b" "M";
  out += "\x1b[r";
  row_ = column_ = -1;
  const auto w = static_cast<size_t>(width_);
  auto row = [&](int r) { return shown_.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(r) * w); };
  // The record repeats the terminal's move. With top 2 and bottom 5, up copies rows 3 to 5 onto 2
  // to 4 and marks row 5 unknown. The ranges overlap, so moving down has to copy from the end.
  if (up) {
    std::copy(row(top + 1), row(bottom + 1), row(top));
    std::fill(row(bottom), row(bottom + 1), Shown{});
  } else {
    std::copy_backward(row(top), row(bottom), row(bottom + 1));
    std::fill(row(top), row(top + 1), Shown{});
  }
}

// Looks for rows of `next` that the terminal already shows one row lower (up) or higher (down) and
// moves them there. The second pass compares with the record as the first pass left it.
void TerminalScreen::Scroll(std::vector<Shown>& next, std::string& out) {
  for (const bool up : {true, false}) {
    const int d = up ? 1 : -1;
    auto moved = [&](int row) {
      const int from = row + d;
      return from >= 0 && from < height_ && RowEquals(next, row, from);
    };
    int r = 0;
    while (r < height_) {
      if (!moved(r)) {
        ++r;
        continue;
      }
      // A run of rows that each show what the row below (above) showed; worth moving when a
      // row of it changed, not in a run of equal rows that stayed.
      bool changed = false;
      int last = r;
      while (true) {
        changed = changed || !RowEquals(next, last, last);
        if (last + 1 >= height_ || !moved(last + 1)) break;
        ++last;
      }
      if (changed) {
        // The region is one row larger than the run, as it must include the row the text comes
        // from. If rows 3 to 6 show what 4 to 7 showed, the region is 3 to 7.
        if (up)
          ScrollRegion(r, last + 1, true, out);
        else
          ScrollRegion(r - 1, last, false, out);
      }
      // Row last + 1 has failed the test or lies past the end, so the search goes on after it.
      r = last + 2;
    }
  }
}

// Fills steady_ with the text row for each screen row, then cuts it to the terminal's height in
// layout_. Without usable scan line data the rows map one to one.
void TerminalScreen::LayOut(const TextScanout& text) {
  steady_.clear();
  const int tops = static_cast<int>(text.row_top_line.size());
  if (text.scan_lines > 0 && text.row_lines > 0 && tops == text.rows && tops > 0) {
    const int rows = std::max(1, text.scan_lines / text.row_lines);
    int j = 0;
    for (int r = 0; r < rows; ++r) {
      const int top = r * text.row_lines, bottom = top + text.row_lines;
      auto end_of = [&](int k) { return k + 1 < tops ? text.row_top_line[static_cast<size_t>(k) + 1] : text.scan_lines; };
      while (j + 1 < tops && end_of(j) <= top) ++j;
      // Takes the text row with the most scan lines inside this screen row, the earlier one on a
      // tie. With 16-line rows and tops at 0, 6 and 22, screen row 0 has 6 lines of row 0 and 10
      // of row 1, so it shows row 1.
      int best = j, best_lines = -1;
      for (int k = j; k < tops && text.row_top_line[static_cast<size_t>(k)] < bottom; ++k) {
        const int lines = std::min(bottom, end_of(k)) - std::max(top, text.row_top_line[static_cast<size_t>(k)]);
        if (lines > best_lines) {
          best = k;
          best_lines = lines;
        }
      }
      steady_.push_back(best);
    }
  } else {
    for (int r = 0; r < text.rows; ++r) steady_.push_back(r);
  }
  screen_rows_ = static_cast<int>(steady_.size());
  const int height = std::min(screen_rows_, term_rows_);
  layout_.assign(steady_.begin(), steady_.begin() + std::max(height, 0));
  if (height > 0 && height < screen_rows_) layout_.back() = steady_.back();
}

void TerminalScreen::Update(const TextScanout& text, std::string& out, Clock::time_point now) {
  if (text.columns < 0 || text.rows < 0 ||
      text.cells.size() < static_cast<size_t>(text.columns) * static_cast<size_t>(text.rows))
    return;  // not a screen
  LayOut(text);
  const int width = std::min(text.columns, term_columns_);
  const int height = static_cast<int>(layout_.size());
  // A new size goes through the clearing below, which gives shown_ the matching number of cells.
  if (width != width_ || height != height_) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    cleared_ = false;
  }
  if (!cleared_) {
    // Attributes are reset before the erase, since many terminals fill erased cells with the
    // current background.
    out += "\x1b[0m\x1b[2J";
    shown_.assign(static_cast<size_t>(width_ * height_), Shown{});
    pen_fg_ = pen_bg_ = kUnknown;
    row_ = column_ = -1;
    cursor_shown_ = -1;
    cleared_ = true;
  }
  const int sizes[4] = {term_columns_, term_rows_, text.columns, screen_rows_};
  const bool smaller = term_columns_ < text.columns || term_rows_ < screen_rows_;
  // The time limit starts only when the sizes differ from those last noted, so repeated updates do
  // not prolong the note.
  if (smaller && !std::equal(sizes, sizes + 4, noted_)) {
    std::copy(sizes, sizes + 4, noted_);
    note_ = "terminal " + std::to_string(term_columns_) + "x" + std::to_string(term_rows_) +
            " is smaller than the " + std::to_string(text.columns) + "x" + std::to_string(screen_rows_) + " screen";
    note_until_ = now + kNoteTime;
  }
  const bool noting = smaller && now < note_until_ && height_ > 0;

  std::vector<Shown> next(shown_.size());
  for (int r = 0; r < height_; ++r) {
    const int source = layout_[static_cast<size_t>(r)];
    for (int c = 0; c < width_; ++c) {
      const TextCell& cell = text.cells[static_cast<size_t>(source * text.columns + c)];
      const uint8_t a = cell.attribute;
      const bool blinking = text.blink_enabled && (a & 0x80);
      Shown s;
      s.character = cell.character;
      // With blinking enabled, bit 7 is the blink flag and leaves 8 backgrounds; otherwise it
      // selects among 16. Attribute 0x9F has background 1 and blinks, or has background 9 and is
      // steady.
      s.bg = text.colours[text.blink_enabled ? (a >> 4 & 7) : (a >> 4)];
      // A blinking character in its off phase shows its background, as the VGA draws it.
      s.fg = blinking && !text.blink_phase_on ? s.bg : text.colours[a & 0x0F];
      next[static_cast<size_t>(r * width_ + c)] = s;
    }
  }
  if (noting) {
    // Bright white on red across the last row, in the screen's own colours.
    for (int c = 0; c < width_; ++c) {
      Shown& s = next[static_cast<size_t>((height_ - 1) * width_ + c)];
      s.character = c < static_cast<int>(note_.size()) ? static_cast<uint8_t>(note_[static_cast<size_t>(c)]) : ' ';
      s.fg = text.colours[15];
      s.bg = text.colours[4];
    }
  }

  // Scrolling has to come before the cell comparison, which then repairs the rows left unknown.
  Scroll(next, out);

  for (int r = 0; r < height_; ++r)
    for (int c = 0; c < width_; ++c) {
      const size_t i = static_cast<size_t>(r * width_ + c);
      if (next[i] == shown_[i]) continue;
      MoveTo(r, c, out);
      SetPen(next[i].fg, next[i].bg, out);
      AppendUtf8(out, Cp437ToUnicode(next[i].character));
      shown_[i] = next[i];
      // At the last column the terminal waits to wrap: where the cursor stands is uncertain.
      column_ = c + 1 < term_columns_ ? c + 1 : -1;
    }

  int cursor_at = -1;
  // The note hides the last row's text, so a cursor there is not looked for and ends up hidden.
  for (int r = 0; r < height_ - (noting ? 1 : 0) && cursor_at < 0; ++r)
    if (layout_[static_cast<size_t>(r)] == text.cursor_row) cursor_at = r;
  const bool cursor_on = cursor_at >= 0 && text.cursor_column >= 0 && text.cursor_column < width_;
  if (cursor_on) MoveTo(cursor_at, text.cursor_column, out);
  if (cursor_shown_ != static_cast<int>(cursor_on)) {
    out += cursor_on ? "\x1b[?25h" : "\x1b[?25l";
    cursor_shown_ = cursor_on;
  }
}

}  // namespace quirn::host
