/*
 * Turns the target, velocity and acceleration in s.motion into moves of whole pixel lines. Callers
 * set t and a, MotionUpdate then leads v towards 16 * t and derives the step, and DecideMove makes
 * a request from that step or from the mouse's m. WorkOutSpeed has to follow a change of speed,
 * divider or character height, because g and top_speed are derived from them.
 */
#include "viewmod/motion.hpp"

#include <algorithm>

namespace quirn::viewmod {

namespace {
constexpr uint16_t kMaxLinesPerFrame = 16;
}

// At speed 1, g is 16 / AccelDiv, which rounds to 0 for a divisor above 16; the fixed 4 reaches
// one line per frame in four passes.
int16_t StartSize(const Motion& mo) { return mo.speed == 1 ? 4 : static_cast<int16_t>(mo.g); }

void WorkOutSpeed(ViewerState& s) {
  Motion& mo = s.motion;
  mo.g = static_cast<uint16_t>(mo.speed * 16 / s.settings.AccelDiv);
  if (!s.settings.AutoStop && mo.v != 0) {
    mo.t = static_cast<int8_t>(mo.v > 0 ? mo.speed : -mo.speed);
    // The sign leads v to the new target: v = 40 with t = 1 must fall to 16, so a becomes -g.
    mo.a = static_cast<int16_t>(16 * mo.t >= mo.v ? mo.g : -mo.g);
  }
  const int top = mo.divider != 0 ? 6 : 2 * mo.speed;
  mo.top_speed = static_cast<uint8_t>(std::min<int>(top, s.layout.char_height));
}

void StopMotion(Motion& mo) {
  mo.t = 0;
  mo.v = 0;
  mo.a = 0;
  mo.glide = false;
}

void Brake(Motion& mo) {
  mo.t = 0;
  const int16_t size = StartSize(mo);
  mo.a = static_cast<int16_t>(mo.v > 0 ? -size : size);
}

void StartPageGlide(ViewerState& s, bool up) {
  Motion& mo = s.motion;
  // A page key during a glide keeps the velocity; only the distance count starts again.
  if (!mo.glide) StopMotion(mo);
  const int ch = s.layout.char_height;
  const int accel = s.settings.PageAccel;
  mo.t = static_cast<int8_t>(up ? -ch : ch);
  mo.a = static_cast<int16_t>(up ? -accel : accel);
  mo.glide = true;
  mo.glide_up = up;
  mo.d = 0;
  mo.A = 0;
}

void SetReaderMode(ViewerState& s, bool on) {
  Motion& mo = s.motion;
  mo.ReaderMode = on;
  if (on) {
    // Calls must alternate: a second switch-on would save the reader's values over the user's.
    mo.saved_autostop = s.settings.AutoStop;
    mo.saved_divider = mo.divider;
    mo.saved_speed = mo.speed;
    s.settings.AutoStop = 0;
    mo.divider = s.ReaderSpeedDivider;
    mo.speed = static_cast<uint8_t>(s.settings.ReaderSpeed);
    mo.t = static_cast<int8_t>(mo.speed);
    mo.a = 4;
  } else {
    s.settings.AutoStop = mo.saved_autostop;
    mo.divider = mo.saved_divider;
    mo.speed = mo.saved_speed;
    StopMotion(mo);
  }
  WorkOutSpeed(s);
}

void MotionUpdate(ViewerState& s) {
  Motion& mo = s.motion;
  mo.d = static_cast<uint16_t>(mo.d + mo.step);
  if (mo.glide && (mo.glide_up ? mo.a <= 0 : mo.a >= 0)) {
    const int ch = s.layout.char_height;
    const int P = (ch - 1) * s.layout.rows;
    // A is the distance covered on reaching full speed, taken as the braking distance too. Before
    // full speed, braking starts about halfway: height 16, 25 rows and PageAccel 4 give P = 375
    // and braking once d passes 193.
    if (mo.d + mo.A >= P || (mo.A == 0 && mo.d > (P + ch - s.settings.PageAccel) / 2)) {
      mo.t = 0;
      mo.a = static_cast<int16_t>(mo.glide_up ? s.settings.PageAccel : -s.settings.PageAccel);
    }
  }
  if (mo.a != 0) {
    mo.v = static_cast<int16_t>(mo.v + mo.a);
    const int target = 16 * mo.t;
    if ((mo.a > 0 && mo.v >= target) || (mo.a < 0 && mo.v <= target)) {
      mo.v = static_cast<int16_t>(target);
      mo.a = 0;
      if (mo.restore_pending) {
        mo.divider = mo.set_aside_divider;
        mo.restore_pending = false;
      }
      mo.A = mo.d;
    }
  }
  if (mo.m != 0) {
    mo.t = 0;
    mo.v = 0;
    mo.a = 0;
    mo.step = 0;
  } else {
    mo.step = static_cast<uint8_t>((mo.v < 0 ? -mo.v : mo.v) / 16);
    mo.step_down = mo.v >= 0;
    if (mo.v == 0) mo.glide = false;
  }
}

std::optional<MoveRequest> DecideMove(ViewerState& s, bool shift) {
  Motion& mo = s.motion;
  bool down;
  if (mo.m != 0) {
    down = mo.m_down;
  } else if (mo.step != 0) {
    down = mo.step_down;
  } else {
    return std::nullopt;
  }
  const bool slowest = (down ? mo.t == 1 : mo.t == -1) || mo.m == 1;
  if (slowest) {
    if (mo.frame_counter <= mo.divider + (mo.m == 1 ? 1 : 0)) return std::nullopt;
  }
  mo.frame_counter = 0;
  // An m of 1 or 2 gives one line, but only 1 waits for the divider; above that it is m - 1, so 5
  // gives 4.
  uint16_t lines = mo.m >= 2 ? mo.m - 1 : mo.m == 1 ? 1 : mo.step;
  if (shift) lines = static_cast<uint16_t>(lines * 2);
  // More than one character height in a frame would leave the offset beyond the cell.
  lines = std::min<uint16_t>({lines, kMaxLinesPerFrame, s.layout.char_height});
  return MoveRequest{down, lines};
}

}  // namespace quirn::viewmod
