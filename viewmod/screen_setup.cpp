/*
 * Brings the display into the viewer's state and draws one frame. The geometry is taken first,
 * because the mouse ranges and the check of the start row depend on the layout.
 */
#include "viewmod/screen_setup.hpp"

#include "viewmod/frame_step.hpp"
#include "viewmod/mouse.hpp"
#include "viewmod/pc.hpp"
#include "viewmod/scroll_registers.hpp"
#include "viewmod/service_calls.hpp"
#include "viewmod/text_display.hpp"

namespace quirn::viewmod {

namespace {
constexpr uint8_t kCursorOff = 0x20;
}

void SetupScreen(Machine& m, ViewerState& s, bool keep_offset) {
  // An empty ring marks the first set-up, which alone takes the starting timer count.
  const bool first = s.view.ring.empty();
  TakeGeometry(m, s, first);
  Registers r;
  r.ax = 0x1003;
  r.bx = 0x0000;
  pc::Interrupt(m, 0x10, r);
  ApplyTextPalette(m, s.palette, s.layout.dac_index_of);
  SetMouseRanges(m, s);
  SetCursorShape(m, kCursorOff, 0);
  SetPresetRowScan(m, 0);
  ScreenLayout& l = s.layout;
  l.preset_changed = keep_offset && l.pixel_offset != 0;
  if (!keep_offset) l.pixel_offset = 0;
  // A start row outside the range of the new geometry goes back to the first text row.
  if (l.start_row < kFirstTextRow || l.start_row > l.last_start_row) l.start_row = kFirstTextRow;
  l.written_start_address = 0xFFFF;
  s.msg.height_moved = true;
  if (first) s.motion.pit_at_retrace = ReadPitCount(m);
  RunFrame(m, s);
}

}  // namespace quirn::viewmod
