/*
 * Runs the viewer as a chain of passes over one shared ViewerState. Keys and mouse change motion
 * and view, the motion decides a move in pixel lines, the frame step runs, and then the text and
 * status line are redrawn if needed. The redraw flags collect requests during the pass and are
 * cleared once drawing is done.
 */
#include "viewmod/main_loop.hpp"

#include "viewmod/frame_step.hpp"
#include "viewmod/key_actions.hpp"
#include "viewmod/keyboard_handler.hpp"
#include "viewmod/line_ring.hpp"
#include "viewmod/motion.hpp"
#include "viewmod/mouse.hpp"
#include "viewmod/pc.hpp"
#include "viewmod/status_line.hpp"
#include "viewmod/text_display.hpp"

namespace quirn::viewmod {

bool Pass(Machine& m, ViewerState& s) {
  s.key_read.key_action = false;
  s.msg.shown_this_pass = false;
  const bool further_key = s.keys.make_events != s.key_read.seen_make_events;
  s.key_read.seen_make_events = s.keys.make_events;

  ScrollLockKey(m, s);
  HorizontalAndWrapKeys(m, s);
  VerticalKeys(m, s);
  SpeedKeys(s);
  CommandKeys(m, s);

  MouseVertical(m, s);
  MouseHorizontal(m, s);
  if (s.settings.ScrollLock && s.view.hoffset < 0) {
    s.view.hoffset = 0;
    s.redraw.text = true;
    s.redraw.status = true;
  }

  MotionUpdate(s);

  Motion& mo = s.motion;
  s.view.at_end = ViewAtEnd(s);
  // Downward motion ends here, and a partial pixel offset is dropped so that the last screen rests
  // on a whole line.
  if (s.view.at_end && (mo.t > 0 || mo.v > 0)) {
    StopMotion(mo);
    mo.step = 0;
    if (s.layout.pixel_offset != 0) s.layout.preset_changed = true;
    s.layout.pixel_offset = 0;
    s.redraw.status = true;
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
  RunFrame(m, s, further_key || s.key_read.key_action);
  s.view.at_start = ViewAtStart(s);
  // Tested after the move, because the move itself may have reached the start; only upward motion
  // is cancelled, so scrolling down still works.
  if (s.view.at_start && mo.t < 0) {
    mo.t = 0;
    mo.v = 0;
    mo.a = 0;
  }
  s.view.at_end = ViewAtEnd(s);

  if (s.redraw.text) DrawTextRows(m, s);
  // Also once when the motion has stopped, so that the arrows show it idle.
  if (s.redraw.text || s.redraw.status || moving || s.redraw.was_moving) DrawStatusLine(m, s, moving, shift);
  s.redraw.was_moving = moving;
  s.redraw.text = false;
  s.redraw.status = false;
  ShowMouseCell(m, s);
  NoteFurthest(s);
  return s.ending.end_requested;
}

void RunViewer(Machine& m, ViewerState& s) {
  while (!Pass(m, s)) {
  }
}

}  // namespace quirn::viewmod
