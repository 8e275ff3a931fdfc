/*
 * Serves INT 10h for the 80-column text modes 2 and 3. The constructor hooks the vector and sets
 * the first mode; after that each interrupt enters through one dispatcher that picks the routine
 * by AH and returns results in the caller's registers. Mode, page, cursor and geometry live in the
 * BIOS data area and are read from there when needed, so a program's own changes to those fields
 * count. Routines that move the cursor or change the page update the data area first and then the
 * CRTC to match.
 */
#include "platform/bios/video_bios.hpp"

#include <algorithm>

#include "platform/bios/bell.hpp"
#include "platform/bios/bios_data_area.hpp"
#include "platform/bios/video_state.hpp"
#include "platform/hardware/vga/vga_attribute.hpp"
#include "platform/hardware/vga/vga_crtc.hpp"
#include "platform/machine.hpp"
#include "platform/hardware/vga/vga.hpp"

namespace quirn::bios {

namespace {
// A space in the low byte, attribute 07h (light grey on black) in the high byte.
constexpr uint16_t kBlank = 0x0720;
// 16384 cells of two bytes, 32 KB: a mode set clears the whole text buffer, not just the visible
// page.
constexpr uint16_t kBufferWords = 0x4000;
constexpr uint8_t kBlinkBit = 0x08;        // attribute mode control
constexpr uint8_t kModeSelectBlink = 0x20;  // BIOS data 0065h
}  // namespace

// The registered callback holds `this` and the bell holds `m`, so this object must stay in place
// while the vector can be called, and the machine must outlive the bell. Without an attached VGA,
// port writes go nowhere, but the data area and the text buffer are still kept.
VideoBios::VideoBios(Machine& m, Vga& vga, TextGeometry start)
    : bell([&m] { SoundBell(m); }),
      memory_(m.memory),
      vga_(m.ports, vga.attached() ? &vga : nullptr),
      has_vga_(vga.attached()) {
  memory_.SetVector(0x10, m.callbacks.Register([this](Machine&, Registers& r) { Call(r); }));
  SetMode(0x03, start);
}

int VideoBios::Columns() const { return memory_.Read16(bda::At(bda::kColumns)); }
int VideoBios::Rows() const { return memory_.Read8(bda::At(bda::kRowsMinusOne)) + 1; }
uint8_t VideoBios::ActivePage() const { return memory_.Read8(bda::At(bda::kActivePage)); }

// Row in the high byte, column in the low byte. The mask keeps the page within the eight stored
// positions.
uint16_t VideoBios::Cursor(uint8_t page) const {
  return memory_.Read16(bda::At(static_cast<uint16_t>(bda::kCursorPositions + 2 * (page & 7))));
}

// Pages lie one page size apart. With 25 rows that is 4096 bytes, so page 1, row 2, column 3 is at
// 4096 + (2 * 80 + 3) * 2 = 4422.
FarPtr VideoBios::Cell(uint8_t page, int row, int column) const {
  const int page_start = (page & 7) * memory_.Read16(bda::At(bda::kPageSize));
  return FarPtr{kBufferSegment, static_cast<uint16_t>(page_start + (row * Columns() + column) * 2)};
}

TextGeometry VideoBios::CurrentGeometry() const {
  const uint8_t flags = memory_.Read8(bda::At(bda::kVgaFlags));
  TextGeometry g;
  g.scan_lines = (flags & 0x10) || (flags & 0x80) ? 400 : 350;  // 200-line text is not offered
  g.character_height = memory_.Read16(bda::At(bda::kCharacterHeight));
  // Programs can write this field; a height of 0 would make TextGeometry::rows() divide by zero.
  if (g.character_height < 1 || g.character_height > 32) g.character_height = 16;
  return g;
}

void VideoBios::Call(Registers& r) {
  switch (r.ah()) {
    case 0x00: {
      // A mode set keeps the scan lines chosen through AH=12h but not the character height: 400 /
      // 16 and 350 / 14 both give 25 rows, so a 50-row screen returns to 25.
      const int lines = has_vga_ ? CurrentGeometry().scan_lines : 400;
      SetMode(r.al(), TextGeometry{lines, lines == 350 ? 14 : 16});
      break;
    }
    case 0x01:
      SetCursorShape(r.cx);
      break;
    case 0x02:
      SetCursorPosition(static_cast<uint8_t>(r.bx >> 8), static_cast<uint8_t>(r.dx >> 8), static_cast<uint8_t>(r.dx));
      break;
    case 0x03:
      r.dx = Cursor(static_cast<uint8_t>(r.bx >> 8));
      r.cx = memory_.Read16(bda::At(bda::kCursorShape));
      break;
    case 0x05:
      SelectPage(r.al());
      break;
    case 0x06:
    case 0x07:
      Scroll(r, r.ah() == 0x06);
      break;
    case 0x08: {
      const uint8_t page = static_cast<uint8_t>(r.bx >> 8);
      const uint16_t pos = Cursor(page);
      // One word read returns both halves: the character in AL, the attribute in AH.
      r.ax = memory_.Read16(Cell(page, pos >> 8, pos & 0xFF));
      break;
    }
    case 0x09:
    case 0x0A:
      WriteCells(r, r.ah() == 0x09);
      break;
    case 0x0E:
      Teletype(r.al());
      break;
    case 0x0F:
      // AH gets the columns and AL the mode, 5003h for mode 3; BL is preserved below.
      r.ax = static_cast<uint16_t>(Columns() << 8 | memory_.Read8(bda::At(bda::kVideoMode)));
      r.bx = static_cast<uint16_t>((ActivePage() << 8) | (r.bx & 0xFF));
      break;
    default:
      // The functions below need VGA registers. Without a VGA they return with the registers
      // untouched, so a program sees no AL=1Ah or 1Ch answer and can tell.
      if (!has_vga_) break;
      switch (r.ah()) {
        case 0x10: Palette(r); break;
        case 0x11: CharacterHeights(r); break;
        case 0x12: AlternateSelect(r); break;
        case 0x1A:
          if (r.al() <= 0x01) {
            if (r.al() == 0x00) r.bx = 0x0008;  // VGA with analog colour display, no second
            r.set_al(0x1A);
          }
          break;
        case 0x1C: VideoState(r); break;
        default: break;
      }
  }
}

void VideoBios::SetMode(uint8_t mode, TextGeometry g) {
  // Bit 7 is no part of the mode number: it asks for the text buffer to be left as it is.
  const uint8_t number = mode & 0x7F;
  if (number != 0x02 && number != 0x03) return;  // only the 80-column colour text modes
  if (has_vga_) ProgramTextMode(vga_, g);
  WriteTextModeData(memory_, g);
  // WriteTextModeData has just stored 03h, so mode 2 has to be written after it.
  memory_.Write8(bda::At(bda::kVideoMode), number);
  if (!(mode & 0x80))
    for (uint16_t i = 0; i < kBufferWords; ++i) memory_.Write16(FarPtr{kBufferSegment, static_cast<uint16_t>(2 * i)}, kBlank);
  // The stored positions are already 0; this call brings the CRTC's cursor location in line and
  // relies on the active page, page offset and columns written above.
  SetCursorPosition(0, 0, 0);
}

void VideoBios::SetCursorShape(uint16_t shape) {
  // The shape is stored as given, so AH=03h returns the same value and a later font change can
  // stretch it afresh for the new height.
  memory_.Write16(bda::At(bda::kCursorShape), shape);
  uint8_t start = static_cast<uint8_t>(shape >> 8), end = static_cast<uint8_t>(shape);
  // Bit 0 set turns cursor emulation off, and the lines then reach the CRTC as given.
  if (!(memory_.Read8(bda::At(bda::kVideoOptions)) & 0x01))
    EmulatedCursorLines(start, end, memory_.Read16(bda::At(bda::kCharacterHeight)), start, end);
  vga_.SetCrtc(VgaCrtc::kCursorStart, start);
  vga_.SetCrtc(VgaCrtc::kCursorEnd, end);
}

void VideoBios::SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  page &= 7;
  memory_.Write16(bda::At(static_cast<uint16_t>(bda::kCursorPositions + 2 * page)),
                  static_cast<uint16_t>(row << 8 | column));
  // Each page remembers its own cursor, but the hardware has one, which follows the page on
  // display.
  if (page != ActivePage()) return;
  // The CRTC counts cells, not bytes, hence the halved page offset: page 1 of 25 rows, row 2,
  // column 3 gives 2048 + 163 = 2211.
  const auto location = static_cast<uint16_t>(memory_.Read16(bda::At(bda::kPageOffset)) / 2 + row * Columns() + column);
  vga_.SetCrtc(VgaCrtc::kCursorLocationHigh, static_cast<uint8_t>(location >> 8));
  vga_.SetCrtc(VgaCrtc::kCursorLocationLow, static_cast<uint8_t>(location));
}

void VideoBios::SelectPage(uint8_t page) {
  page &= 7;
  const auto offset = static_cast<uint16_t>(page * memory_.Read16(bda::At(bda::kPageSize)));
  // Page and offset must be stored before SetCursorPosition runs, since it compares against the
  // active page and adds the page offset.
  memory_.Write8(bda::At(bda::kActivePage), page);
  memory_.Write16(bda::At(bda::kPageOffset), offset);
  vga_.SetCrtc(VgaCrtc::kStartAddressHigh, static_cast<uint8_t>((offset / 2) >> 8));
  vga_.SetCrtc(VgaCrtc::kStartAddressLow, static_cast<uint8_t>(offset / 2));
  const uint16_t pos = Cursor(page);
  SetCursorPosition(page, static_cast<uint8_t>(pos >> 8), static_cast<uint8_t>(pos));
}

// AL lines (0: the whole window blank), BH the attribute of the new lines, CH/CL the top left
// and DH/DL the bottom right corner, on the active page.
void VideoBios::Scroll(const Registers& r, bool up) {
  const int top = r.cx >> 8, left = r.cx & 0xFF;
  // Clipped to the screen, so a corner of FFFFh simply means the bottom right cell. A window that
  // is then empty is left alone.
  const int bottom = std::min<int>(r.dx >> 8, Rows() - 1), right = std::min<int>(r.dx & 0xFF, Columns() - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  // A count larger than the window blanks it, just as 0 does.
  const int lines = r.al() == 0 || r.al() > height ? height : r.al();
  const auto blank = static_cast<uint16_t>((r.bx & 0xFF00) | 0x20);
  const uint8_t page = ActivePage();
  // Rows are filled from the edge the text moves towards, so each source row is read before it is
  // overwritten. Scrolling rows 0-24 up by one copies row 1 to row 0 first; row 24 would come from
  // row 25, outside the window, and is blanked.
  for (int i = 0; i < height; ++i) {
    const int row = up ? top + i : bottom - i;
    const int from = up ? row + lines : row - lines;
    const bool inside = up ? from <= bottom : from >= top;
    for (int c = left; c <= right; ++c)
      memory_.Write16(Cell(page, row, c), inside ? memory_.Read16(Cell(page, from, c)) : blank);
  }
}

// AL the character, BL the attribute (09h only), CX the count, at the cursor of page BH; the
// cursor stays.
void VideoBios::WriteCells(const Registers& r, bool with_attribute) {
  const uint8_t page = static_cast<uint8_t>(r.bx >> 8);
  const uint16_t pos = Cursor(page);
  FarPtr at = Cell(page, pos >> 8, pos & 0xFF);
  // Cells are consecutive in memory, so a run past the last column goes on in the next row.
  // Control codes are written as plain characters, and a count of 0 writes nothing.
  for (uint16_t i = 0; i < r.cx; ++i, at = at + 2) {
    memory_.Write8(at, r.al());
    if (with_attribute) memory_.Write8(at + 1, static_cast<uint8_t>(r.bx));
  }
}

// Works on the active page, ignoring BH. Printable characters replace only the character byte, so
// the cell's attribute stays.
void VideoBios::Teletype(uint8_t ch) {
  const uint8_t page = ActivePage();
  const uint16_t pos = Cursor(page);
  int row = pos >> 8, column = pos & 0xFF;
  switch (ch) {
    case 0x07:
      if (bell) bell();
      return;
    case 0x08:
      // Backspace only moves the cursor: it erases nothing and stops at column 0.
      if (column > 0) --column;
      break;
    case 0x0A:
      ++row;
      break;
    case 0x0D:
      column = 0;
      break;
    default:
      memory_.Write8(Cell(page, row, column), ch);
      if (++column >= Columns()) {
        column = 0;
        ++row;
      }
  }
  if (row >= Rows()) {
    // The new line takes the attribute of the cell the cursor is on.
    row = Rows() - 1;
    // Scroll takes its window from registers, so a set is filled in here: one line, from 0,0 to
    // the last cell, 184Fh in DX for 25 rows. The attribute has to be read before the scroll moves
    // that row.
    Registers s;
    s.ax = 0x0601;
    s.bx = static_cast<uint16_t>(memory_.Read8(Cell(page, row, column) + 1) << 8);
    s.cx = 0;
    s.dx = static_cast<uint16_t>((Rows() - 1) << 8 | (Columns() - 1));
    Scroll(s, true);
  }
  SetCursorPosition(page, static_cast<uint8_t>(row), static_cast<uint8_t>(column));
}

void VideoBios::Palette(Registers& r) {
  switch (r.al()) {
    case 0x00:  // BL register, BH value
      // The mask confines this to the sixteen palette registers; index 10h and up hold the mode
      // control and others.
      vga_.SetAttribute(static_cast<uint8_t>(r.bx & 0x0F), static_cast<uint8_t>(r.bx >> 8));
      break;
    case 0x01:
      vga_.SetAttribute(VgaAttributeController::kOverscan, static_cast<uint8_t>(r.bx >> 8));
      break;
    case 0x02:  // ES:DX 16 palette registers and the overscan colour
      // The table's last byte, entry 16, goes to the overscan register, because attribute index 16
      // is the mode control.
      for (uint8_t i = 0; i < 17; ++i)
        vga_.SetAttribute(i == 16 ? uint8_t{VgaAttributeController::kOverscan} : i,
                          memory_.Read8(FarPtr{r.es, static_cast<uint16_t>(r.dx + i)}));
      break;
    case 0x03: {
      // Only the blink bit changes, in the register and in its copy in the data area.
      const uint8_t mode = vga_.Attribute(VgaAttributeController::kModeControl);
      const uint8_t select = memory_.Read8(bda::At(bda::kModeSelect));
      const bool blink = (r.bx & 0xFF) != 0;
      vga_.SetAttribute(VgaAttributeController::kModeControl,
                        static_cast<uint8_t>(blink ? mode | kBlinkBit : mode & ~kBlinkBit));
      memory_.Write8(bda::At(bda::kModeSelect),
                     static_cast<uint8_t>(blink ? select | kModeSelectBlink : select & ~kModeSelectBlink));
      break;
    }
    case 0x07:
      r.bx = static_cast<uint16_t>(vga_.Attribute(static_cast<uint8_t>(r.bx & 0x1F)) << 8 | (r.bx & 0xFF));
      break;
    case 0x08:
      r.bx = static_cast<uint16_t>(vga_.Attribute(VgaAttributeController::kOverscan) << 8 | (r.bx & 0xFF));
      break;
    case 0x09:  // ES:DX receives 16 palette registers and the overscan colour
      for (uint8_t i = 0; i < 17; ++i)
        memory_.Write8(FarPtr{r.es, static_cast<uint16_t>(r.dx + i)},
                       vga_.Attribute(i == 16 ? uint8_t{VgaAttributeController::kOverscan} : i));
      break;
    case 0x10:  // BX entry, DH red, CH green, CL blue
      vga_.SetDac(static_cast<uint8_t>(r.bx), static_cast<uint8_t>(r.dx >> 8), static_cast<uint8_t>(r.cx >> 8),
                  static_cast<uint8_t>(r.cx));
      break;
    case 0x12:  // BX first entry, CX count, ES:DX red, green, blue each
      for (uint16_t i = 0; i < r.cx; ++i) {
        const FarPtr p{r.es, static_cast<uint16_t>(r.dx + 3 * i)};
        // Entry numbers wrap at 256: starting at 250, a count of 10 sets 250 to 255 and then 0 to
        // 3.
        vga_.SetDac(static_cast<uint8_t>(r.bx + i), memory_.Read8(p), memory_.Read8(p + 1), memory_.Read8(p + 2));
      }
      break;
    case 0x15: {
      uint8_t red, green, blue;
      vga_.Dac(static_cast<uint8_t>(r.bx), red, green, blue);
      r.dx = static_cast<uint16_t>(red << 8 | (r.dx & 0xFF));
      r.cx = static_cast<uint16_t>(green << 8 | blue);
      break;
    }
    case 0x17:
      for (uint16_t i = 0; i < r.cx; ++i) {
        const FarPtr p{r.es, static_cast<uint16_t>(r.dx + 3 * i)};
        uint8_t red, green, blue;
        vga_.Dac(static_cast<uint8_t>(r.bx + i), red, green, blue);
        memory_.Write8(p, red);
        memory_.Write8(p + 1, green);
        memory_.Write8(p + 2, blue);
      }
      break;
    default:
      break;
  }
}

// Loading a ROM font sets the character height; the rows follow from the scan lines.
void VideoBios::CharacterHeights(Registers& r) {
  int height = 0;
  switch (r.al()) {
    case 0x11: height = 14; break;
    case 0x12: height = 8; break;
    case 0x14: height = 16; break;
    case 0x30:
      r.cx = memory_.Read16(bda::At(bda::kCharacterHeight));
      // DL gets the number of rows less one, 24 for 25 rows; DH is kept. This query returns before
      // anything is reprogrammed.
      r.dx = static_cast<uint16_t>((r.dx & 0xFF00) | memory_.Read8(bda::At(bda::kRowsMinusOne)));
      r.es = 0xC000;
      r.bp = 0;
      return;
    default:
      return;
  }
  TextGeometry g = CurrentGeometry();
  // With 400 scan lines the heights 14, 8 and 16 give 28, 50 and 25 rows.
  g.character_height = height;
  vga_.LoadFont(height);
  // The stored, unstretched cursor shape is passed, so repeated font changes do not stretch it
  // twice.
  ProgramCharacterHeight(vga_, g, memory_.Read16(bda::At(bda::kCursorShape)));
  WriteGeometryData(memory_, g);
}

void VideoBios::AlternateSelect(Registers& r) {
  switch (r.bx & 0xFF) {
    case 0x10:  // colour display, 256 KB, no feature bits, the switch settings
      r.bx = 0x0003;
      r.cx = memory_.Read8(bda::At(bda::kVideoSwitches)) & 0x0F;
      break;
    case 0x30: {  // AL 0: 200, 1: 350, 2: 400 scan lines at the next mode set
      if (r.al() > 2) break;
      // Both scan line bits are cleared first; neither set means 350. Nothing is reprogrammed
      // here: the next AH=00h reads the flags through CurrentGeometry.
      uint8_t flags = memory_.Read8(bda::At(bda::kVgaFlags)) & ~0x90;
      if (r.al() == 0) flags |= 0x80;
      if (r.al() == 2) flags |= 0x10;
      memory_.Write8(bda::At(bda::kVgaFlags), flags);
      // AL=12h tells the caller that the function was carried out; a rejected choice leaves AL as
      // it was.
      r.set_al(0x12);
      break;
    }
    default:
      break;
  }
}

void VideoBios::VideoState(Registers& r) {
  const FarPtr buffer{r.es, r.bx};
  switch (r.al()) {
    case 0x00: r.bx = VideoStateBlocks(r.cx); break;
    case 0x01: SaveVideoState(vga_, memory_, r.cx, buffer); break;
    case 0x02: RestoreVideoState(vga_, memory_, r.cx, buffer); break;
    // An unknown subfunction skips the AL=1Ch answer below, by which callers recognise support.
    default: return;
  }
  r.set_al(0x1C);
}

}  // namespace quirn::bios
