#pragma once
// The motion model: a target speed t in pixel lines per frame, a velocity v and an acceleration
// a in sixteenths of a pixel line per frame. Keys and the mouse set t and a; once per pass the
// velocity follows and gives the frame's step.
#include <cstdint>
#include <optional>

#include "viewmod/viewer_state.hpp"

namespace quirn::viewmod {

// The size of the acceleration with which a key starts or brakes a motion.
int16_t StartSize(const Motion& mo);
// g and the top speed again after the speed changed; a running motion without AutoStop heads
// for the new speed.
void WorkOutSpeed(ViewerState& s);
// t, v and a to 0 and any glide ended.
void StopMotion(Motion& mo);
// t to 0 and the start size against the motion.
void Brake(Motion& mo);
// PgDn (up false) or PgUp as a glide.
void StartPageGlide(ViewerState& s, bool up);
void SetReaderMode(ViewerState& s, bool on);
// Once per pass: the glide's braking point, the velocity, the step and its direction.
void MotionUpdate(ViewerState& s);

struct MoveRequest {
  bool down;
  uint16_t lines;
};
// Whether and by how much this frame moves, from the step or the mouse, with the divider's
// slowing through the frame counter (reset when a move is made). `shift` doubles it.
std::optional<MoveRequest> DecideMove(ViewerState& s, bool shift);

}  // namespace quirn::viewmod
