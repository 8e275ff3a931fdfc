/*
 * Turns the viewer's state into the top row of the text buffer. StatusText composes a marked-up
 * string from the ring, the view and the motion, and RenderMarkup turns it into character and
 * attribute cells. DrawStatusLine then lays the position bar and the speed arrows over those
 * cells, in that order, and writes the finished row as one block. The ring must already be filled,
 * since the positions come from its records.
 */
#include "viewmod/status_line.hpp"

#include <algorithm>

#include "viewmod/line_ring.hpp"
#include "viewmod/pc.hpp"
#include "viewmod/text_display.hpp"

namespace quirn::viewmod {

namespace {

constexpr char kSingleBar = '\xB3', kDoubleBar = '\xBA';
constexpr uint8_t kArrowUp = 0x18, kArrowDown = 0x19, kArrowBoth = 0x12;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendPadded(StatusString& t, int32_t value, int width) {
  char buf[16];
  t += FormatDecimal(buf, value, width);
}

// Eight hex digits with every leading pair of zeros as two blanks; the last pair always shows.
void AppendHexPosition(StatusString& t, uint32_t value) {
  char buf[16];
  FormatHex(buf, value, 8);
  // The bound stops before the fourth pair, so zero still shows as "00". For 120h the digits
  // 00000120 become four blanks and 0120, as the pair 01 ends the loop.
  for (size_t i = 0; i + 2 < 8 && buf[i] == '0' && buf[i + 1] == '0'; i += 2) buf[i] = buf[i + 1] = ' ';
  t += std::string_view(buf, 8);
}

// Looks only at the rows above the status line, hence rows - 1 records. Without any text it falls
// back to the first record, so the result is never null.
const LineRecord* LastShown(const ViewerState& s) {
  const LineRecord* last = &Rec(s, 0);
  for (size_t i = 0; i + 1 < s.layout.rows; ++i)
    if (Rec(s, i).HasText()) last = &Rec(s, i);
  return last;
}

}  // namespace

CellRow RenderMarkup(std::string_view text, uint8_t base_attr, uint16_t columns) {
  CellRow cells;
  cells.fill(Cell{' ', base_attr});
  uint8_t attr = base_attr;
  size_t col = 0;
  auto put = [&](char c) {
    // Characters past the last column are dropped here, so callers need not measure the string.
    if (col < columns) cells[col++] = Cell{static_cast<uint8_t>(c), attr};
  };
  for (size_t i = 0; i < text.size(); ++i) {
    // A bar that ends the string has no code after it and is shown as itself.
    if (text[i] != '|' || i + 1 >= text.size()) {
      put(text[i]);
      continue;
    }
    const char code = text[++i];
    if (code == '|') {
      put('|');
    } else if (code == 'o') {
      attr = base_attr;
    } else if (code == 'g' && i + 1 < text.size() && HexValue(text[i + 1]) >= 0) {
      attr = static_cast<uint8_t>((attr & 0x0F) | (HexValue(text[++i]) << 4));
    } else if (code == 'l' && i + 1 < text.size()) {
      const char fill = text[++i];
      while (col < columns) put(fill);
    } else if (HexValue(code) >= 0) {
      // Replaces only the foreground half; a code that matches no branch is swallowed without
      // output.
      attr = static_cast<uint8_t>((attr & 0xF0) | HexValue(code));
    }
  }
  return cells;
}

// When the lowest row has no text the screen reaches the end of the file, so the text size stands
// in for the next line's start.
int32_t ScreenEndPosition(const ViewerState& s) {
  const LineRecord& last = Rec(s, s.layout.rows - 2u);
  return last.HasText() ? last.next : s.file.TextSize;
}

StatusString StatusText(const ViewerState& s) {
  const ModuleSettings& c = s.settings;
  const LineRecord& top = Rec(s, 0);
  const int32_t end = ScreenEndPosition(s);
  StatusString t;
  if (!c.ShowOfs) {
    t += "Line:|b";
    AppendPadded(t, top.line, 6);
    t += "|o -|b";
    AppendPadded(t, LastShown(s)->line, 6);
  } else {
    t += "Ofs:|b";
    AppendHexPosition(t, static_cast<uint32_t>(top.pos));
    t += "|oh-|b";
    // The end position is exclusive, so the last byte shown is one less; the max keeps an empty
    // text at 0.
    AppendHexPosition(t, static_cast<uint32_t>(std::max(end - 1, 0)));
    t += "|oh";
  }
  t += "|8";
  t += kSingleBar;
  t += "|c";
  t += s.view.RawDisplay ? "R" : "T";
  if (s.view.at_end) {
    t += "|8-|oEOF";
  } else {
    // The percentage measures the bottom of the screen, not the top: an end at 30,000 of 60,000
    // gives 50. An empty text counts as 100, which also avoids dividing by zero.
    t += "|b";
    // At most 65,535 * 100: no 64-bit division, which the DOS build has no routine for.
    AppendPadded(t, s.file.TextSize ? end * 100 / s.file.TextSize : 100, 3);
    t += "|o%";
  }
  t += "|8";
  t += kSingleBar;
  if (s.view.hoffset == 0) {
    t += "|oPos:|bZERO";
  } else {
    t += "|oPos:|c";
    AppendPadded(t, s.view.hoffset, 4);
  }
  t += "|8";
  t += kDoubleBar;
  t += "|oSpd:";
  // A divider of 1 is shown as 1/2, since the display adds one.
  if (s.motion.divider != 0) {
    t += "|b1/";
    AppendPadded(t, s.motion.divider + 1, 2);
  } else {
    t += "|b";
    AppendPadded(t, s.motion.speed, 2);
  }
  t += "|8";
  t += kDoubleBar;
  if (!Wrapping(s))
    t += "|oNoWrap";
  else if (s.view.word_wrap && !s.view.RawDisplay)
    t += "|bWordWr";
  else
    t += "|b Wrap ";
  t += "|l ";
  return t;
}

void DrawStatusLine(Machine& m, const ViewerState& s, bool moving, bool shift) {
  const uint16_t cols = s.layout.columns;
  CellRow cells = RenderMarkup(StatusText(s), s.settings.StatAttr, cols);
  if (s.layout.posbar_on && s.file.TextSize > 0) {
    // Positions up to 65,535 times at most 255 columns: 32 bits hold every product.
    const int32_t size = s.file.TextSize;
    const int32_t top = Rec(s, 0).pos;
    const int32_t end = ScreenEndPosition(s);
    int32_t from, to;
    // The value 65535 selects a bar as long as the visible share of the text. With 80 columns,
    // size 10,000, top 2,500 and end 5,000 it covers columns 20 to 39; rounding the end up and the
    // max keep it at least one column long.
    if (s.layout.posbar_len == 65535) {
      from = cols * top / size;
      to = std::max(from + 1, (cols * end + size - 1) / size);
    } else {
      const int32_t len = std::min<int32_t>(s.layout.posbar_len, cols);
      // A bar of fixed length travels over the part of the text that can scroll. With 80 columns,
      // length 10, size 10,000 and 2,000 bytes on screen, top 4,000 gives column 35 and top 8,000
      // gives 70, flush with the right edge.
      const int32_t room = std::max<int32_t>(size - (end - top), 1);
      from = std::min<int32_t>((cols - len) * top / room, cols - len);
      to = from + len;
    }
    for (int32_t i = std::max<int32_t>(from, 0); i < std::min<int32_t>(to, cols); ++i)
      cells[static_cast<size_t>(i)].attribute = s.settings.PosBarAttr;
  }
  const Motion& mo = s.motion;
  // One arrow for each unit of speed, doubled with shift and capped at 16 or the row's width.
  int length = std::max<int>(mo.speed, 1) * (shift ? 2 : 1);
  length = std::min({length, 16, static_cast<int>(cols)});
  // A mouse step in this pass takes precedence over the direction of the regular motion.
  const bool down = mo.m != 0 ? mo.m_down : mo.step_down;
  const uint8_t arrow = !moving ? kArrowBoth : down ? kArrowDown : kArrowUp;
  const uint8_t attr = static_cast<uint8_t>((s.settings.StatAttr & 0xF0) | (moving ? 0x0C : 0x0B));
  for (int i = cols - length; i < cols; ++i) cells[static_cast<size_t>(i)] = Cell{arrow, attr};
  uint8_t bytes[kMaxColumns * 2];
  for (uint16_t i = 0; i < cols; ++i) {
    bytes[2u * i] = cells[i].character;
    bytes[2u * i + 1] = cells[i].attribute;
  }
  pc::WriteBlock(m, FarPtr{kTextSegment, 0}, bytes, static_cast<uint16_t>(cols * 2u));
}

}  // namespace quirn::viewmod
