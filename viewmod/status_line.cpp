/*
 * Composes the status line in two stages: StatusText describes the view as a marked-up string, and
 * RenderMarkup turns that into exactly one row of cells. DrawStatusLine then lays the position bar
 * and the arrows over those cells and writes the row to video memory in one block. The view is
 * only read, through the ring's records, so these must be filled beforehand.
 */
#include "viewmod/status_line.hpp"

#include <algorithm>
#include <cstdio>

#include "platform/machine.hpp"
#include "viewmod/line_ring.hpp"
#include "viewmod/text_display.hpp"

namespace quirn::viewmod {

namespace {

constexpr char kSingleBar = '\xB3', kDoubleBar = '\xBA';
constexpr uint8_t kArrowUp = 0x18, kArrowDown = 0x19, kArrowBoth = 0x12;

// The -1 for other characters is how RenderMarkup recognises codes that are not colours.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The width is a minimum: a seven-digit line number still shows whole and pushes the rest to the
// right.
std::string Padded(long value, int width) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%*ld", width, value);
  return buf;
}

// Eight hex digits with every leading pair of zeros as two blanks; the last pair always shows.
std::string HexPosition(uint32_t value) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(value));
  std::string out(buf);
  // Blanking goes by pairs: 0x1A2B becomes four blanks and 1A2B, 0x0A2B keeps its single leading
  // zero, and 0 ends as 00.
  for (size_t i = 0; i + 2 < out.size() && out[i] == '0' && out[i + 1] == '0'; i += 2) out[i] = out[i + 1] = ' ';
  return out;
}

// The ring's last row lies under the status line and is left out. Without any text the first
// record is returned, so the result is never null.
const LineRecord* LastShown(const ViewerState& s) {
  const LineRecord* last = &Rec(s, 0);
  for (size_t i = 0; i + 1 < s.geo.rows; ++i)
    if (Rec(s, i).HasText()) last = &Rec(s, i);
  return last;
}

}  // namespace

std::vector<Cell> RenderMarkup(const std::string& text, uint8_t base_attr, uint16_t columns) {
  std::vector<Cell> cells(columns, Cell{' ', base_attr});
  uint8_t attr = base_attr;
  size_t col = 0;
  // Characters past the last column are dropped, so a string that is too long is cut and cannot
  // overrun the row.
  auto put = [&](char c) {
    if (col < columns) cells[col++] = Cell{static_cast<uint8_t>(c), attr};
  };
  for (size_t i = 0; i < text.size(); ++i) {
    // A bar at the very end of the string has no code after it and is shown as it is.
    if (text[i] != '|' || i + 1 >= text.size()) {
      put(text[i]);
      continue;
    }
    // Letters o, g and l are no hex digits, so they cannot clash with colours. From a base of
    // 0x1F, code b gives 0x1B, and g4 after it 0x4B. An unknown code disappears together with its
    // bar.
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
      attr = static_cast<uint8_t>((attr & 0xF0) | HexValue(code));
    }
  }
  return cells;
}

int32_t ScreenEndPosition(const ViewerState& s) {
  const LineRecord& last = Rec(s, s.geo.rows - 2u);
  return last.HasText() ? last.next : s.TextSize;
}

std::string StatusText(const ViewerState& s) {
  const ModuleSettings& c = s.settings;
  const LineRecord& top = Rec(s, 0);
  const int32_t end = ScreenEndPosition(s);
  std::string t;
  if (!c.ShowOfs) {
    t += "Line:|b" + Padded(top.line, 6) + "|o -|b" + Padded(LastShown(s)->line, 6);
  } else {
    // The end position is exclusive, so the last byte shown is end - 1, held at 0 for an empty
    // text.
    t += "Ofs:|b" + HexPosition(static_cast<uint32_t>(top.pos)) + "|oh-|b" +
         HexPosition(static_cast<uint32_t>(std::max(end - 1, 0))) + "|oh";
  }
  t += std::string("|8") + kSingleBar + "|c" + (s.RawDisplay ? "R" : "T");
  // The percentage tells how far the bottom of the screen has come. Its product is 64 bits wide,
  // as 32 would overflow beyond about 21 MB, and an empty text counts as 100.
  if (s.at_end)
    t += "|8-|oEOF";
  else
    t += "|b" + Padded(s.TextSize ? int64_t{end} * 100 / s.TextSize : 100, 3) + "|o%";
  t += std::string("|8") + kSingleBar;
  t += s.hoffset == 0 ? "|oPos:|bZERO" : "|oPos:|c" + Padded(s.hoffset, 4);
  t += std::string("|8") + kDoubleBar + "|oSpd:";
  t += s.motion.divider != 0 ? "|b1/" + Padded(s.motion.divider + 1, 2) : "|b" + Padded(s.motion.speed, 2);
  t += std::string("|8") + kDoubleBar;
  if (!Wrapping(s))
    t += "|oNoWrap";
  else if (s.word_wrap && !s.RawDisplay)
    t += "|bWordWr";
  else
    t += "|b Wrap ";
  t += "|l ";
  return t;
}

void DrawStatusLine(Machine& m, const ViewerState& s, bool moving, bool shift) {
  const uint16_t cols = s.geo.columns;
  std::vector<Cell> cells = RenderMarkup(StatusText(s), s.settings.StatAttr, cols);
  if (s.posbar_on && s.TextSize > 0) {
    const int64_t size = s.TextSize;
    const int64_t top = Rec(s, 0).pos;
    const int64_t end = ScreenEndPosition(s);
    int64_t from, to;
    // This length selects a bar in proportion to the text shown. With 80 columns and size 1000,
    // positions 500 to 750 cover cells 40 to 59; the end rounds up, and at least one cell is
    // marked.
    if (s.posbar_len == 65535) {
      from = cols * top / size;
      to = std::max(from + 1, (cols * end + size - 1) / size);
    } else {
      const int64_t len = std::min<int64_t>(s.posbar_len, cols);
      // A bar of fixed length travels over the remaining columns. With length 10, 80 columns, size
      // 1000 and positions 375 to 625, room is 750 and the bar starts at 70 * 375 / 750 = 35. The
      // minimum of 1 avoids dividing by zero when the whole text fits.
      const int64_t room = std::max<int64_t>(size - (end - top), 1);
      from = std::min<int64_t>((cols - len) * top / room, cols - len);
      to = from + len;
    }
    // Only attributes change, so the text stays readable under the bar.
    for (int64_t i = std::max<int64_t>(from, 0); i < std::min<int64_t>(to, cols); ++i)
      cells[static_cast<size_t>(i)].attribute = s.settings.PosBarAttr;
  }
  const Motion& mo = s.motion;
  // The arrow count shows the speed, doubled with shift: speed 5 gives 10. Speed 0 still shows one
  // arrow, and 16 or the row's width is the limit.
  int length = std::max<int>(mo.speed, 1) * (shift ? 2 : 1);
  length = std::min({length, 16, static_cast<int>(cols)});
  const bool down = mo.m != 0 ? mo.m_down : mo.step_down;
  const uint8_t arrow = !moving ? kArrowBoth : down ? kArrowDown : kArrowUp;
  const uint8_t attr = static_cast<uint8_t>((s.settings.StatAttr & 0xF0) | (moving ? 0x0C : 0x0B));
  for (int i = cols - length; i < cols; ++i) cells[static_cast<size_t>(i)] = Cell{arrow, attr};
  std::vector<uint8_t> bytes(cols * 2u);
  for (uint16_t i = 0; i < cols; ++i) {
    bytes[2u * i] = cells[i].character;
    bytes[2u * i + 1] = cells[i].attribute;
  }
  m.memory.WriteBlock(FarPtr{kTextSegment, 0}, bytes);
}

}  // namespace quirn::viewmod
