/*
 * Records the mouse driver's events in s.mouse and turns them into scrolling, a horizontal offset
 * and a marked screen cell. MouseEvent is entered from the driver and stores position and buttons;
 * the other functions work from what it left, and MouseVertical passes its result to DecideMove
 * through m and m_down. ProbeMouse has to come before InstallMouse, which relies on its answer,
 * and SetMouseRanges before the functions that use the ranges.
 */
#include "viewmod/mouse.hpp"

#include <algorithm>

#include "viewmod/pc.hpp"
#include "viewmod/service_calls.hpp"
#include "viewmod/text_display.hpp"

namespace quirn::viewmod {

namespace {

constexpr uint16_t kDriverPresent = 0xFFFF;
constexpr uint16_t kAllEvents = 0x7F;
constexpr uint8_t kDigitalVertical = 2;

// A call that reaches no driver returns 0, which ProbeMouse can tell from the FFFFh of a
// successful reset.
uint16_t Call(Machine& m, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, uint16_t es = 0) {
  Registers r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  r.es = es;
  if (!MouseCall(m, r)) return 0;
  return r.ax;
}

// Event mask bits: 0 moved, then press and release of left, right, middle in turn.
void MouseEvent(ViewerState& s, const Registers& r) {
  MouseState& ms = s.mouse;
  const uint16_t mask = r.ax;
  if (mask & 0x01) {
    ms.x = r.cx;
    ms.y = r.dx;
  }
  // Two mask bits per button: for the right one (b = 1) 08h is the press and 10h the release. The
  // release is handled second, so an event carrying both leaves the button up.
  for (int b = 0; b < 3; ++b) {
    if (mask & (0x02 << (2 * b))) {
      ms.press_x[b] = r.cx;
      ms.press_y[b] = r.dx;
      ms.buttons = static_cast<uint8_t>(ms.buttons | (1 << b));
    }
    if (mask & (0x04 << (2 * b))) {
      ms.release_x[b] = r.cx;
      ms.release_y[b] = r.dx;
      ms.buttons = static_cast<uint8_t>(ms.buttons & ~(1 << b));
    }
  }
  ms.event = true;
}

// An empty mask also gives 0, the left button, so the caller checks for that first.
int LowestButton(uint8_t mask) {
  for (int b = 0; b < 3; ++b)
    if (mask & (1 << b)) return b;
  return 0;
}

}  // namespace

void ProbeMouse(Machine& m, ViewerState& s) {
  Registers r;
  r.ax = 0x0003;
  // The position is read before the reset below, which moves the pointer.
  if (MouseCall(m, r)) {
    s.mouse_use.start_x = r.cx;
    s.mouse_use.start_y = r.dx;
  }
  s.mouse_use.present = Call(m, 0x0000) == kDriverPresent;
}

void InstallMouse(Machine& m, ViewerState& s) {
  if (!s.settings.UseMouse) return;
  if (!s.mouse_use.present) {
    s.settings.UseMouse = 0;
    return;
  }
  Registers r;
  r.ax = 0x0015;
  MouseCall(m, r);
  // Bytes rounded up to whole paragraphs: 100 bytes take 7. The third argument of BufferSegment
  // counts the paragraphs from the saved video state up to A000h, which puts this buffer under
  // that one, so video_state_segment must already be set.
  const auto paragraphs = static_cast<uint16_t>((r.bx + 15u) / 16u);
  s.mouse_use.state_segment =
      pc::BufferSegment(m, paragraphs, static_cast<uint16_t>(0xA000 - s.video_state_segment));
  // Saved before the viewer's routine goes in, so that RemoveMouse restores the driver as it was
  // found.
  Call(m, 0x0016, 0, 0, 0, s.mouse_use.state_segment);
  const FarPtr routine = pc::RoutineEntry(
      m, pc::EntryKind::kMouseEvent,
      [](Machine&, void* state, Registers& rr) { MouseEvent(*static_cast<ViewerState*>(state), rr); }, &s);
  Call(m, 0x000C, 0, kAllEvents, routine.off, routine.seg);
  Call(m, 0x0002);
  s.mouse_use.in_use = true;
}

void RemoveMouse(Machine& m, ViewerState& s) {
  if (!s.mouse_use.in_use) return;
  // Cleared first, so a second call returns at once and the other functions leave the driver
  // alone.
  s.mouse_use.in_use = false;
  Call(m, 0x0000);
  Call(m, 0x0002);
  Call(m, 0x0017, 0, 0, 0, s.mouse_use.state_segment);
  Call(m, 0x0004, 0, s.mouse_use.start_x, s.mouse_use.start_y);
}

void SetMousePosition(Machine& m, ViewerState& s, uint16_t x, uint16_t y) {
  Call(m, 0x0004, 0, x, y);
  s.mouse.x = x;
  s.mouse.y = y;
}

void SetMouseRanges(Machine& m, ViewerState& s) {
  const ModuleSettings& c = s.settings;
  const uint16_t ch = s.layout.char_height;
  // The division comes first, so columns beyond a multiple of MsSensX add nothing; neither
  // sensitivity may be 0. With 80 columns, height 16, MsSensX 2, MsSensY 8 and MsDistA 4, XRange
  // is 2561, YRange 321, YMid 160 and dead_zone_top 128. YRange / 2 is then exactly YMid, so the
  // centred pointer gives no motion.
  s.mouse_use.XRange = static_cast<uint16_t>((s.layout.columns / c.MsSensX) * 64 + 1);
  s.mouse_use.YRange = static_cast<uint16_t>(2 * (ch + c.MsDistA) * c.MsSensY + 1);
  s.mouse_use.YMid = static_cast<uint16_t>((ch + c.MsDistA) * c.MsSensY);
  s.mouse_use.dead_zone_top = static_cast<uint16_t>(ch * c.MsSensY);
  if (!s.mouse_use.in_use) return;
  Call(m, 0x0007, 0, 0, s.mouse_use.XRange);
  Call(m, 0x0008, 0, 0, s.mouse_use.YRange);
  SetMousePosition(m, s, static_cast<uint16_t>(s.mouse_use.XRange / 2), static_cast<uint16_t>(s.mouse_use.YRange / 2));
}

void PlaceMouseForViewing(Machine& m, ViewerState& s) {
  if (!s.mouse_use.in_use || s.settings.MsHorizBttn != 0) return;
  // Modes 3 and 4 count as 1 and 2 here because MouseHorizontal turns them into those when no
  // button is set.
  const uint8_t mode = s.settings.MsHorizMode;
  if (mode == 1 || mode == 3) SetMousePosition(m, s, 0, s.mouse.y);
  if (mode == 2 || mode == 4) SetMousePosition(m, s, static_cast<uint16_t>(s.mouse_use.XRange - 1), s.mouse.y);
}

uint8_t MouseButtons(const ViewerState& s) { return s.mouse_use.in_use ? s.mouse.buttons : 0; }

void MouseVertical(Machine& m, ViewerState& s) {
  if (!s.mouse_use.in_use) return;
  Motion& mo = s.motion;
  const ModuleSettings& c = s.settings;
  const uint16_t y = s.mouse.y;
  int step = 0;
  bool down = true;
  // No step comes from between dead_zone_top and YMid. With the values 128, 160 and MsSensY 8, y =
  // 200 gives 5 down and y = 100 gives 3 up.
  if (y > s.mouse_use.YMid) {
    step = (y - s.mouse_use.YMid) / c.MsSensY;
  } else if (y < s.mouse_use.dead_zone_top) {
    step = (s.mouse_use.dead_zone_top - y) / c.MsSensY;
    down = false;
  }
  if (step != 0) s.redraw.status = true;
  const bool busy = s.keys.key_is_down || MouseButtons(s) != c.MsVertBttn;
  const bool against_edge = step != 0 && ((s.view.at_start && !down) || (s.view.at_end && down));
  // In digital mode a held key or a wrong button state also counts while the step is 0, so the
  // pointer is put back to the middle even from inside the dead zone.
  if (against_edge || ((step != 0 || c.MsVertMode == kDigitalVertical) && busy)) {
    step = 0;
    down = true;
    if (s.keys.key_is_down || MouseButtons(s) != 0) SetMousePosition(m, s, s.mouse.x, s.mouse_use.YMid);
  }
  // One more than the character height, because DecideMove takes one off: 17 gives the full 16
  // lines.
  mo.m = static_cast<uint8_t>(std::min(step, s.layout.char_height + 1));
  mo.m_down = down;
}

void MouseHorizontal(Machine& m, ViewerState& s) {
  if (!s.mouse_use.in_use) return;
  ModuleSettings& c = s.settings;
  if (c.MsHorizMode == 0) return;
  // Dragging needs a button; without one, 3 becomes 1 and 4 becomes 2, and the change stays in the
  // settings.
  if (c.MsHorizBttn == 0 && (c.MsHorizMode == 3 || c.MsHorizMode == 4))
    c.MsHorizMode = static_cast<uint8_t>(c.MsHorizMode - 2);
  const int32_t cols = s.layout.columns;
  if (c.MsHorizBttn == 0 && s.keys.key_is_down) {
    // The remainder is made positive, so an offset of -5 in 80 columns counts as column 75.
    const int32_t column = ((s.view.hoffset % cols) + cols) % cols;
    int32_t x = s.mouse_use.XRange * (column + 1) / cols;
    if (c.MsHorizMode == 2) x = s.mouse_use.XRange - x;
    SetMousePosition(m, s, static_cast<uint16_t>(std::max(x, 0)), s.mouse.y);
  }
  if (c.MsHorizMode != 3 && c.MsHorizMode != 4) return;
  // Follows the offset until the drag begins and then stands still, so that the movement is always
  // added to the offset at the press and not to one already moved.
  if (!s.mouse_use.drag) s.mouse_use.drag_start = s.view.hoffset;
  const uint8_t need = c.MsHorizBttn & 0x07;
  if (need != 0 && (MouseButtons(s) & need) == need) {
    s.mouse_use.drag = true;
    const int32_t p = s.mouse.press_x[static_cast<size_t>(LowestButton(need))];
    // Scaled from pointer units to columns: 320 units with an XRange of 2561 and 80 columns give
    // 9.
    const int32_t movement = (int32_t{s.mouse.x} - p) * cols / std::max<int32_t>(s.mouse_use.XRange, 1);
    const int32_t offset =
        std::clamp<int32_t>(c.MsHorizMode == 3 ? s.mouse_use.drag_start + movement : s.mouse_use.drag_start - movement,
                            -32768, 32767);
    if (offset != s.view.hoffset) {
      s.view.hoffset = static_cast<int16_t>(offset);
      s.redraw.text = true;
      s.redraw.status = true;
    }
  } else {
    s.mouse_use.drag = false;
  }
}

void ShowMouseCell(Machine& m, ViewerState& s) {
  if (!s.mouse_use.in_use || !s.settings.MouseCursor) {
    HideMouseCell(m, s);
    return;
  }
  // The pointer can stand at XRange itself, which would give a column past the last one, hence the
  // limit; the divisor is at least 1 in case no range is set yet.
  const uint16_t col = static_cast<uint16_t>(std::min<uint32_t>(
      uint32_t{s.layout.columns} * s.mouse.x / std::max<uint16_t>(s.mouse_use.XRange, 1), s.layout.columns - 1u));
  const uint16_t row = static_cast<uint16_t>(
      std::min<uint32_t>(uint32_t{s.layout.rows} * s.mouse.y / std::max<uint16_t>(s.mouse_use.YRange, 1),
                         s.layout.rows - 1u));
  // The odd byte of a cell is its attribute: row 5 of the buffer, column 10 of 80 gives 821.
  const auto offset = static_cast<uint16_t>(((s.layout.start_row + row) * s.layout.columns + col) * 2u + 1u);
  if (s.mouse_use.cell_shown && s.mouse_use.cell_offset == offset) return;
  // The old cell gets its attribute back before cell_saved is overwritten, or it would stay
  // marked.
  HideMouseCell(m, s);
  const FarPtr at{kTextSegment, offset};
  s.mouse_use.cell_saved = pc::Read8(m, at);
  s.mouse_use.cell_offset = offset;
  s.mouse_use.cell_shown = true;
  pc::Write8(m, at, s.settings.MouseAttr);
}

void HideMouseCell(Machine& m, ViewerState& s) {
  if (!s.mouse_use.cell_shown) return;
  pc::Write8(m, FarPtr{kTextSegment, s.mouse_use.cell_offset}, s.mouse_use.cell_saved);
  s.mouse_use.cell_shown = false;
}

}  // namespace quirn::viewmod
