/*
 * Moves the text's window through video memory and the line ring together. Pixel moves add up in
 * pixel_offset and call LineDown or LineUp when a character row is crossed; those shift the ring,
 * draw the one new row and slide start_row. Page moves, jumps and Relayout change only the ring
 * and the offset and set redraw flags, leaving the drawing to the caller. The CRT controller is
 * not written here: start_row, pixel_offset and preset_changed carry the result in the layout.
 */
#include "viewmod/text_display.hpp"

#include <algorithm>

#include "platform/bios/bios_data_area.hpp"
#include "viewmod/line_ring.hpp"
#include "viewmod/mouse.hpp"
#include "viewmod/pc.hpp"

namespace quirn::viewmod {

namespace {

constexpr uint16_t kMiscOutputRead = 0x3CC;
constexpr uint8_t kMarkChar = 0xB1, kBackgroundChar = 0xB0;

FarPtr RowAddress(const ViewerState& s, uint16_t buffer_row) {
  return FarPtr{kTextSegment, static_cast<uint16_t>(buffer_row * s.layout.columns * 2u)};
}

// The window's rows copied inside video memory to begin at `to_row`.
void CopyWindow(Machine& m, ViewerState& s, uint16_t to_row) {
  // Hidden before the copy, as the cell's changed attribute would otherwise be copied along with
  // the text.
  HideMouseCell(m, s);
  const auto bytes = static_cast<uint16_t>(s.layout.rows * s.layout.columns * 2u);
  pc::MoveBlock(m, RowAddress(s, to_row), RowAddress(s, s.layout.start_row), bytes);
}

void LineDown(Machine& m, ViewerState& s) {
  if (!RingDown(s)) return;
  // At the strip's end the window is copied to row 19, one above the first text row, and the
  // increment below brings it to 20. The row that lands on 19 is the one scrolling out. The ring
  // has already moved, so only the bottom row needs drawing.
  if (s.layout.start_row >= s.layout.last_start_row) {
    CopyWindow(m, s, kFirstTextRow - 1);
    s.layout.start_row = kFirstTextRow - 1;
  }
  ++s.layout.start_row;
  HideMouseCell(m, s);
  DrawRow(m, s, static_cast<uint16_t>(s.layout.start_row + s.layout.rows - 1), Rec(s, s.layout.rows - 1u));
}

void LineUp(Machine& m, ViewerState& s) {
  if (!RingUp(s)) return;
  // The mirror case: at 80 by 25 the window is copied to row 177 and the decrement makes it 176,
  // the last start row.
  if (s.layout.start_row <= kFirstTextRow) {
    CopyWindow(m, s, static_cast<uint16_t>(s.layout.last_start_row + 1));
    s.layout.start_row = static_cast<uint16_t>(s.layout.last_start_row + 1);
  }
  --s.layout.start_row;
  HideMouseCell(m, s);
  DrawRow(m, s, s.layout.start_row, Rec(s, 0));
}

void SetPixelOffset(ViewerState& s, int16_t offset) {
  // The flag is only raised here, so an unchanged offset asks for no new write of the preset row
  // scan.
  if (s.layout.pixel_offset != offset) s.layout.preset_changed = true;
  s.layout.pixel_offset = offset;
}

void RequestRedraw(ViewerState& s) {
  s.redraw.text = true;
  s.redraw.status = true;
}

}  // namespace

void TakeGeometry(Machine& m, ViewerState& s, bool read_scan_lines) {
  ScreenLayout& g = s.layout;
  // The lower bound keeps the divisions by columns below from dividing by zero; the upper one
  // matches the row buffers of kMaxColumns cells.
  g.columns = std::clamp<uint16_t>(pc::Read16(m, bda::At(bda::kColumns)), 1, 255);
  g.rows = static_cast<uint16_t>(std::clamp(pc::Read8(m, bda::At(bda::kRowsMinusOne)) + 1, 2, 100));
  g.char_height = std::clamp<uint16_t>(pc::Read16(m, bda::At(bda::kCharacterHeight)), 1, 32);
  if (read_scan_lines) {
    // On VGA the two sync polarity bits tell the monitor the line count, so they reveal it here.
    switch (pc::In(m, kMiscOutputRead) & 0xC0) {
      case 0x80: g.scan_lines = 350; break;
      case 0xC0: g.scan_lines = 480; break;
      default: g.scan_lines = 400; break;
    }
  }
  g.half_width = static_cast<uint16_t>(g.columns / 2);
  // The last row at which a whole window still fits in the strip: 16000 / 80 - 25 + 1 = 176. The
  // max leaves at least one row of travel for large screens.
  g.last_start_row = static_cast<uint16_t>(std::max(kStripCells / g.columns - g.rows + 1, kFirstTextRow + 1));
}

void DrawRow(Machine& m, const ViewerState& s, uint16_t buffer_row, const LineRecord& rec) {
  const uint16_t cols = s.layout.columns;
  uint8_t cells[kMaxColumns * 2];
  const uint8_t fill = s.settings.ShowBGr ? kBackgroundChar : ' ';
  const FarBytes text = rec.text.Bytes();
  const int32_t length = rec.text.Length();
  for (uint16_t c = 0; c < cols; ++c) {
    uint8_t ch = fill, attr = s.settings.BGrAttr;
    if (!rec.HasText()) {
      ch = kMarkChar;
      attr = s.settings.MarkAttr;
    } else {
      // Signed, because a negative horizontal offset puts fill to the left of the text; with
      // offset 5 the first column shows byte 5.
      const int32_t i = int32_t{s.view.hoffset} + c;
      if (i >= 0 && i < length) {
        ch = text[static_cast<uint32_t>(i)];
        attr = s.settings.TxtAttr;
      }
    }
    cells[2u * c] = ch;
    cells[2u * c + 1] = attr;
  }
  pc::WriteBlock(m, RowAddress(s, buffer_row), cells, static_cast<uint16_t>(cols * 2u));
}

void DrawTextRows(Machine& m, ViewerState& s) {
  HideMouseCell(m, s);
  for (uint16_t i = 0; i < s.layout.rows; ++i) DrawRow(m, s, static_cast<uint16_t>(s.layout.start_row + i), Rec(s, i));
}

void FillScreen(Machine& m, const ViewerState& s) {
  const uint8_t fill = s.settings.ShowBGr ? kBackgroundChar : ' ';
  for (uint16_t i = 0; i < kStripCells; ++i)
    pc::Write16(m, FarPtr{kTextSegment, static_cast<uint16_t>(2u * i)},
                     static_cast<uint16_t>(fill | (s.settings.BGrAttr << 8)));
}

bool ViewAtEnd(const ViewerState& s) { return !Rec(s, s.layout.rows - 1u).HasText(); }

bool ViewAtStart(const ViewerState& s) { return Rec(s, 0).pos == 0 && s.layout.pixel_offset == 0; }

// At most one line is crossed per call, so `lines` must not exceed the character height. With
// height 16, offset 14 and 5 lines the sum 19 brings in one new line and leaves offset 3.
void MoveDownPixels(Machine& m, ViewerState& s, uint16_t lines) {
  if (ViewAtEnd(s)) {
    SetPixelOffset(s, 0);
    s.view.at_end = true;
    return;
  }
  int offset = s.layout.pixel_offset + lines;
  const int ch = s.layout.char_height;
  if (offset >= ch) {
    offset -= ch;
    LineDown(m, s);
    // The last line has come to the bottom row: it stays there, whole.
    if (ViewAtEnd(s)) {
      offset = 0;
      s.view.at_end = true;
    }
  }
  SetPixelOffset(s, static_cast<int16_t>(offset));
  s.redraw.status = true;
}

void MoveUpPixels(Machine& m, ViewerState& s, uint16_t lines) {
  int offset = s.layout.pixel_offset - lines;
  // The top of the text stops the move at offset 0, even if more lines were asked for.
  if (Rec(s, 0).pos == 0 && offset <= 0) {
    offset = 0;
    s.view.at_start = true;
  } else if (offset < 0) {
    // Going above the top row borrows a full character height: offset 2 less 5 is -3, which
    // becomes 13 with the previous line on top.
    offset += s.layout.char_height;
    LineUp(m, s);
  }
  s.view.at_end = false;
  SetPixelOffset(s, static_cast<int16_t>(offset));
  s.redraw.status = true;
}

void PageDown(ViewerState& s) {
  // Moves by the rows above the status line, 24 on a 25-row screen, and tests for the end before
  // each step so that a short remainder stops early.
  for (uint16_t i = 0; i + 1u < s.layout.rows && !ViewAtEnd(s); ++i) RingDown(s);
  SetPixelOffset(s, 0);
  RequestRedraw(s);
}

void PageUp(ViewerState& s) {
  for (uint16_t i = 0; i + 1u < s.layout.rows && Rec(s, 0).pos > 0; ++i) RingUp(s);
  SetPixelOffset(s, 0);
  RequestRedraw(s);
}

void ToStart(ViewerState& s) {
  s.view.hoffset = 0;
  FillRingFrom(s, 0, 1);
  SetPixelOffset(s, 0);
  RequestRedraw(s);
}

void ToEnd(ViewerState& s) {
  int32_t pos = 0, line = 1;
  LastScreenStart(s, pos, line);
  FillRingFrom(s, pos, line);
  SetPixelOffset(s, 0);
  RequestRedraw(s);
}

void Relayout(ViewerState& s) {
  // The new line start must be found before the ring is refilled, since the old top record is the
  // only trace of the place.
  const int32_t pos = LineStartContaining(s, Rec(s, 0).pos);
  const int32_t line = LineNumberAt(s, pos);
  FillRingFrom(s, pos, line);
  // Line starts and numbers noted under the old layout no longer hold, so the furthest mark starts
  // again from the new top.
  s.view.furthest_pos = pos;
  s.view.furthest_line = line;
  RequestRedraw(s);
}

void NoteFurthest(ViewerState& s) {
  // Walks back to the last record with text and stops there whether or not it was further, as
  // positions rise through the ring. The decrement inside the test also copes with an empty ring.
  for (size_t i = s.view.ring.size(); i-- > 0;) {
    const LineRecord& rec = Rec(s, i);
    if (!rec.HasText()) continue;
    if (rec.pos > s.view.furthest_pos) {
      s.view.furthest_pos = rec.pos;
      s.view.furthest_line = rec.line;
    }
    return;
  }
}

}  // namespace quirn::viewmod
