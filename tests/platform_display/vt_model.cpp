/*
 * Interprets terminal output byte by byte and keeps the resulting grid, cursor, margins, pen and
 * modes. Apply cuts the stream into escape sequences and UTF-8 characters, handing the first to
 * Csi or to the index moves and the second to Put, which writes with the current pen. A piece cut
 * off at the end of one call waits in pending_ for the next. Sequences outside the small set known
 * here fail the running test, so a display cannot send something unexpected unnoticed.
 */
#include "vt_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace quirn::test {

VtModel::VtModel(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<size_t>(columns * rows)), bottom_(rows - 1) {
  // Automatic wrap (7) and the visible cursor (25) are on from the start, as on a real terminal.
  modes_.insert("7");
  modes_.insert("25");
}

int VtModel::TakeGlyphCount() {
  const int n = glyphs_;
  glyphs_ = 0;
  return n;
}

void VtModel::ScrollUp(int top, int bottom) {
  for (int r = top; r < bottom; ++r)
    std::copy_n(cells_.begin() + (r + 1) * columns_, columns_, cells_.begin() + r * columns_);
  // The freed row takes the pen's background, so a colour left set before a scroll shows up in the
  // cells.
  std::fill_n(cells_.begin() + bottom * columns_, columns_, VtCell{U' ', 0xFFFFFFFF, pen_.bg});
}

void VtModel::ScrollDown(int top, int bottom) {
  // Goes from the bottom up, so each row is copied before it is overwritten; the other way, the
  // top row would fill the region.
  for (int r = bottom; r > top; --r)
    std::copy_n(cells_.begin() + (r - 1) * columns_, columns_, cells_.begin() + r * columns_);
  std::fill_n(cells_.begin() + top * columns_, columns_, VtCell{U' ', 0xFFFFFFFF, pen_.bg});
}

void VtModel::Put(char32_t ch) {
  // After a glyph in the last column, column_ equals columns_ and the wrap waits for the next
  // glyph. On 80 columns the 80th glyph moves no row; the 81st goes to the next one, scrolling if
  // the cursor is on the bottom margin.
  if (column_ >= columns_) {
    if (!ModeSet("7")) {
      column_ = columns_ - 1;
    } else {
      column_ = 0;
      if (row_ == bottom_) ScrollUp(top_, bottom_);
      else if (row_ < rows_ - 1) ++row_;
    }
  }
  VtCell& c = cells_[static_cast<size_t>(row_ * columns_ + column_)];
  c = pen_;
  c.ch = ch;
  ++column_;
  ++glyphs_;
}

void VtModel::Csi(std::string_view params, char final) {
  // Must come before the test for '?', which would take the keyboard query for a list of modes.
  if (final == 'u' && !params.empty() && (params[0] == '>' || params[0] == '<' || params == "?")) {
    if (params[0] == '>') ++kitty_pushed_;
    if (params[0] == '<') --kitty_pushed_;
    return;
  }
  if (!params.empty() && params[0] == '?') {
    std::string p(params.substr(1));
    size_t start = 0;
    while (start <= p.size()) {
      // Without a further ';' the end is the string's length, so start passes it and the loop
      // ends. "?7;25" gives the modes "7" and "25".
      const size_t end = std::min(p.find(';', start), p.size());
      const std::string mode = p.substr(start, end - start);
      if (final == 'h') modes_.insert(mode);
      if (final == 'l') modes_.erase(mode);
      start = end + 1;
    }
    return;
  }
  // Starting with one 0 means n[0] exists even without parameters, and an empty parameter reads as
  // 0.
  std::vector<int> n{0};
  for (char c : params) {
    if (c == ';') n.push_back(0);
    else if (c >= '0' && c <= '9') n.back() = n.back() * 10 + (c - '0');
    else ADD_FAILURE() << "unexpected parameter byte in CSI " << params << final;
  }
  switch (final) {
    case 'H':
      // Positions count from 1, and 0 means 1 too: "5;10" is row 4, column 9 here. Places beyond
      // the screen end at its edge.
      row_ = std::clamp(std::max(n[0], 1) - 1, 0, rows_ - 1);
      column_ = std::clamp(std::max(n.size() > 1 ? n[1] : 1, 1) - 1, 0, columns_ - 1);
      break;
    case 'J':
      ASSERT_EQ(n[0], 2) << "only whole-screen clears are expected";
      std::fill(cells_.begin(), cells_.end(), VtCell{U' ', 0xFFFFFFFF, pen_.bg});
      break;
    case 'r':
      top_ = params.empty() ? 0 : n[0] - 1;
      bottom_ = n.size() > 1 ? n[1] - 1 : rows_ - 1;
      ASSERT_LT(top_, bottom_);
      // Setting margins moves the cursor to the top left, so the sender has to place it again
      // before drawing.
      row_ = column_ = 0;
      break;
    case 'm':
      for (size_t i = 0; i < n.size(); ++i) {
        if (n[i] == 0) {
          pen_ = VtCell{};
        } else if ((n[i] == 38 || n[i] == 48) && i + 1 < n.size() && n[i + 1] == 2 && i + 4 < n.size()) {
          const uint32_t rgb = static_cast<uint32_t>(n[i + 2] << 16 | n[i + 3] << 8 | n[i + 4]);
          (n[i] == 38 ? pen_.fg : pen_.bg) = rgb;
          (n[i] == 38 ? pen_.colour256_fg : pen_.colour256_bg) = -1;
          // Skips the colour's own numbers, which would otherwise be read as attributes:
          // 38;2;170;0;0 sets the foreground to 0xAA0000.
          i += 4;
        } else if ((n[i] == 38 || n[i] == 48) && i + 2 < n.size() && n[i + 1] == 5) {
          (n[i] == 38 ? pen_.colour256_fg : pen_.colour256_bg) = n[i + 2];
          i += 2;
        } else {
          ADD_FAILURE() << "unexpected SGR " << n[i];
        }
      }
      break;
    default: ADD_FAILURE() << "unexpected CSI final " << final;
  }
}

void VtModel::Apply(std::string_view bytes) {
  pending_.append(bytes);
  size_t i = 0;
  while (i < pending_.size()) {
    const auto c = static_cast<unsigned char>(pending_[i]);
    if (c == 0x1B) {
      if (i + 1 >= pending_.size()) break;
      const char k = pending_[i + 1];
      if (k == '[') {
        size_t j = i + 2;
        while (j < pending_.size() && static_cast<unsigned char>(pending_[j]) < 0x40) ++j;
        // The final byte has not come yet: leave everything from the ESC on for the next call.
        if (j >= pending_.size()) break;
        Csi(std::string_view(pending_).substr(i + 2, j - i - 2), pending_[j]);
        i = j + 1;
      } else if (k == 'D') {
        if (row_ == bottom_) ScrollUp(top_, bottom_);
        else if (row_ < rows_ - 1) ++row_;
        i += 2;
      } else if (k == 'M') {
        if (row_ == top_) ScrollDown(top_, bottom_);
        else if (row_ > 0) --row_;
        i += 2;
      } else {
        ADD_FAILURE() << "unexpected escape " << k;
        i += 2;
      }
      continue;
    }
    if (c < 0x20) {
      ADD_FAILURE() << "unexpected control byte " << static_cast<int>(c);
      ++i;
      continue;
    }
    // UTF-8
    int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (i + static_cast<size_t>(len) > pending_.size()) break;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    // Each following byte adds six bits: E2 96 88 goes from 2 to 0x96 to 0x2588.
    for (int k = 1; k < len; ++k) cp = cp << 6 | (static_cast<unsigned char>(pending_[i + static_cast<size_t>(k)]) & 0x3F);
    Put(cp);
    i += static_cast<size_t>(len);
  }
  pending_.erase(0, i);
}

}  // namespace quirn::test
