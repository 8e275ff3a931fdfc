#pragma once
// The mouse wheel as keys: a notch reaches the program as a tap of Up (a notch away from the
// user) or Down, held as long as the terminal holds a tapped key, so that a program that
// scrolls while the key is down (the viewer) moves about a line a notch. Notches that come
// faster wait their turn behind each other.
#include <cstdint>

#include "platform/host/host_event_queue.hpp"
#include "platform/host/terminal_key_hold.hpp"

namespace quirn::host {

inline constexpr uint32_t kWheelTapMillis = static_cast<uint32_t>(TerminalKeyHold::kTapHold.count());

// Queues `notches` taps, of Up when negative, of Down when positive; `up_control` and
// `down_control` name the two keys among the queue's controls.
void QueueWheelTaps(HostEventQueue& queue, int notches, int up_control, int down_control);

}  // namespace quirn::host
