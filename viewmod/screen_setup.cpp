#include "viewmod/screen_setup.hpp"

#include "viewmod/pc.hpp"
#include "viewmod/scroll_registers.hpp"
#include "viewmod/frame_step.hpp"
#include "viewmod/mouse.hpp"
#include "viewmod/service_calls.hpp"
#include "viewmod/text_display.hpp"

namespace quirn::viewmod {

namespace {
constexpr uint8_t kCursorOff = 0x20;
}

void SetupScreen(Machine& m, ViewerState& s, bool keep_offset) {
  const bool first = s.ring.empty();
  TakeGeometry(m, s, first);
  Registers r;
  r.ax = 0x1003;
  r.bx = 0x0000;
  pc::Interrupt(m, 0x10, r);
  ApplyTextPalette(m, s.palette, s.dac_index_of);
  SetMouseRanges(m, s);
  SetCursorShape(m, kCursorOff, 0);
  SetPresetRowScan(m, 0);
  s.preset_changed = keep_offset && s.pixel_offset != 0;
  if (!keep_offset) s.pixel_offset = 0;
  if (s.start_row < kFirstTextRow || s.start_row > s.geo.last_start_row) s.start_row = kFirstTextRow;
  s.written_start_address = 0xFFFF;
  s.msg.height_moved = true;
  if (first) s.pit_at_retrace = ReadPitCount(m);
  RunFrame(m, s);
}

}  // namespace quirn::viewmod
