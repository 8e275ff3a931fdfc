#include "viewmod/main_loop.hpp"

#include "viewmod/pc.hpp"
#include "viewmod/frame_step.hpp"
#include "viewmod/key_actions.hpp"
#include "viewmod/keyboard_handler.hpp"
#include "viewmod/line_ring.hpp"
#include "viewmod/motion.hpp"
#include "viewmod/mouse.hpp"
#include "viewmod/status_line.hpp"
#include "viewmod/text_display.hpp"

namespace quirn::viewmod {

bool Pass(Machine& m, ViewerState& s) {
  s.key_action = false;
  s.msg.shown_this_pass = false;
  const bool further_key = s.keys.make_events != s.seen_make_events;
  s.seen_make_events = s.keys.make_events;

  ScrollLockKey(m, s);
  HorizontalAndWrapKeys(m, s);
  VerticalKeys(m, s);
  SpeedKeys(s);
  CommandKeys(m, s);

  MouseVertical(m, s);
  MouseHorizontal(m, s);
  if (s.settings.ScrollLock && s.hoffset < 0) {
    s.hoffset = 0;
    s.redraw_text = true;
    s.redraw_status = true;
  }

  MotionUpdate(s);

  Motion& mo = s.motion;
  s.at_end = ViewAtEnd(s);
  if (s.at_end && (mo.t > 0 || mo.v > 0)) {
    StopMotion(mo);
    mo.step = 0;
    if (s.pixel_offset != 0) s.preset_changed = true;
    s.pixel_offset = 0;
    s.redraw_status = true;
  }
  const bool shift = ShiftHeld(s);
  const auto move = DecideMove(s, shift);
  const bool moving = move.has_value();
  if (move) {
    if (move->down)
      MoveDownPixels(m, s, move->lines);
    else
      MoveUpPixels(m, s, move->lines);
  }
  RunFrame(m, s, further_key || s.key_action);
  s.at_start = ViewAtStart(s);
  if (s.at_start && mo.t < 0) {
    mo.t = 0;
    mo.v = 0;
    mo.a = 0;
  }
  s.at_end = ViewAtEnd(s);

  if (s.redraw_text) DrawTextRows(m, s);
  // Also once when the motion has stopped, so that the arrows show it idle.
  if (s.redraw_text || s.redraw_status || moving || s.was_moving) DrawStatusLine(m, s, moving, shift);
  s.was_moving = moving;
  s.redraw_text = false;
  s.redraw_status = false;
  ShowMouseCell(m, s);
  NoteFurthest(s);
  return s.end_requested;
}

void RunViewer(Machine& m, ViewerState& s) {
  while (!Pass(m, s)) {
  }
}

}  // namespace quirn::viewmod
