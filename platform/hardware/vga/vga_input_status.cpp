/*
 * Computes the display and retrace bits from the time and the scan timing, and makes polling loops
 * wait instead of spin. Read compares each read with the one before it, whose time and status it
 * keeps, and asks the timing for the next edge to wait for. The virtual clock waits for a change
 * of either bit, the real clock only for a retrace edge.
 */
#include "platform/hardware/vga/vga_input_status.hpp"

#include <cmath>

#include "platform/clock.hpp"

namespace quirn {

uint64_t ScanTiming::FrameAt(uint64_t micros) const {
  return static_cast<uint64_t>(static_cast<double>(micros) * refresh_hz / 1e6);
}

InputStatus1 ScanTiming::StatusAt(double micros) const {
  const double frame_us = FrameMicros();
  const double in_frame = micros - frame_us * std::floor(micros / frame_us);
  const double line_pos = in_frame / LineMicros();
  const auto line = static_cast<int>(line_pos);
  uint8_t v = 0;
  if (line >= display_lines || line_pos - line >= display_fraction) v |= 0x01;
  if (line >= retrace_start && line < retrace_start + retrace_lines) v |= 0x08;
  return InputStatus1{v};
}

double ScanTiming::NextChange(double micros) const {
  const double line_us = LineMicros();
  const uint8_t now = StatusAt(micros).value;
  // Candidates are the line starts and the starts of the horizontal blanking; a frame ahead
  // bounds the search.
  double line_start = std::floor(micros / line_us) * line_us;
  for (int i = 0; i <= lines_per_frame; ++i, line_start += line_us) {
    for (double edge : {line_start + display_fraction * line_us, line_start + line_us}) {
      // The search starts at the current line's beginning, so its first edges may already be past.
      if (edge <= micros) continue;
      // A hair past the boundary, so that rounding cannot put the sample on its near side.
      if (StatusAt(edge + line_us * 1e-3).value != now) return edge;
    }
  }
  return micros + FrameMicros();
}

double ScanTiming::NextRetraceEdge(double micros) const {
  const double frame_us = FrameMicros();
  const double frame_start = frame_us * std::floor(micros / frame_us);
  const double line_us = LineMicros();
  // Past this frame's pulse, the next edge is the start of the following frame's, hence two
  // frames.
  for (int frame = 0; frame < 2; ++frame) {
    const double base = frame_start + frame * frame_us;
    for (double edge : {base + retrace_start * line_us, base + (retrace_start + retrace_lines) * line_us})
      if (edge > micros) return edge;
  }
  return micros + frame_us;
}

InputStatus1 VgaInputStatus::Read(const ScanTiming& timing) {
  uint64_t now = clock_.NowMicros();
  InputStatus1 status = timing.StatusAt(static_cast<double>(now));
  if (!clock_.IsVirtual() && polled_) {
    const bool retrace_seen = (last_status_ & 0x08) != 0;
    if (now - last_read_micros_ <= kRealPollGapMicros && status.vertical_retrace() == retrace_seen) {
      // Rounded up, since waking a fraction before the edge would still find the old status.
      const auto edge = static_cast<uint64_t>(std::ceil(timing.NextRetraceEdge(static_cast<double>(now))));
      if (edge > now) {
        clock_.Wait(edge - now);
        now = clock_.NowMicros();
        status = timing.StatusAt(static_cast<double>(now));
      }
    }
    // Neither read saw the retrace, yet an edge has passed since the last one, so a whole pulse
    // fell between them. Storing 09h as the last status keeps the next read from reporting it
    // again.
    if (!retrace_seen && !status.vertical_retrace() &&
        now - last_read_micros_ <= static_cast<uint64_t>(timing.FrameMicros()) &&
        timing.NextRetraceEdge(static_cast<double>(last_read_micros_)) <= static_cast<double>(now))
      status.value |= 0x09;
  }
  if (clock_.IsVirtual() && polled_ && now - last_read_micros_ <= kPollGapMicros && status.value == last_status_) {
    const auto target = static_cast<uint64_t>(std::ceil(timing.NextChange(static_cast<double>(now))));
    // At least one microsecond passes, so a polling loop always advances the virtual clock.
    clock_.Wait(target > now ? target - now : 1);
    now = clock_.NowMicros();
    status = timing.StatusAt(static_cast<double>(now));
  }
  polled_ = true;
  last_read_micros_ = now;
  last_status_ = status.value;
  return status;
}

}  // namespace quirn
