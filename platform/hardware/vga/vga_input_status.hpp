#pragma once
// Input status 1 (3DAh): bit 0 display disabled (horizontal or vertical blanking), bit 3
// vertical retrace, both derived from the clock and the scan timing the CRTC and the
// miscellaneous output register set up.
//
// Under the virtual clock time passes only while a program waits, and a loop that polls 3DAh
// is such a wait. Each port access takes a microsecond there, but a retrace wait polled at that
// rate would take some 14,000 reads a frame; so a read that comes at most kPollGapMicros after
// the previous one and finds the same status lets the time pass until either bit changes.
// "Wait for the retrace" loops end after a few reads per change, at the same machine time in
// every run; reads further apart see the status exactly as the clock gives it.
//
// Under the real clock the same loop would spin a core for most of every frame. A read close
// behind the previous one that finds the retrace bit unchanged sleeps until that bit's next
// edge; the horizontal blanking it skips cannot be timed from a time-shared host anyway. The
// host wakes a little late, often after the two lines of the pulse: a pulse that began and
// ended since the previous read of the loop (a late wake, or a host busy in between) is
// reported to this read, once, as the program would have seen it on the hardware. The frame
// is presented a millisecond into the retrace, so registers set on that report still land in it.
#include <cstdint>

namespace quirn {

class Clock;

struct InputStatus1 {
  uint8_t value = 0;
  bool display_disabled() const { return (value & 0x01) != 0; }
  bool vertical_retrace() const { return (value & 0x08) != 0; }
};

// One frame's timing in lines. The defaults are text mode 3's.
struct ScanTiming {
  double refresh_hz = 70.0;
  int lines_per_frame = 449;
  int display_lines = 400;
  int retrace_start = 412;
  int retrace_lines = 2;
  double display_fraction = 0.8;  // part of each line before the horizontal blanking

  double FrameMicros() const { return 1e6 / refresh_hz; }
  double LineMicros() const { return FrameMicros() / lines_per_frame; }
  // Frames begun since the clock started: the blink counters run on this.
  uint64_t FrameAt(uint64_t micros) const;
  InputStatus1 StatusAt(double micros) const;
  // The first moment after `micros` at which the status differs from StatusAt(micros).
  double NextChange(double micros) const;
  // The next start or end of a vertical retrace after `micros`.
  double NextRetraceEdge(double micros) const;
};

class VgaInputStatus {
 public:
  static constexpr uint64_t kPollGapMicros = 2;
  // Real clock: how close behind the previous read a read counts as polling.
  static constexpr uint64_t kRealPollGapMicros = 50;

  explicit VgaInputStatus(Clock& clock) : clock_(clock) {}
  InputStatus1 Read(const ScanTiming& timing);

 private:
  Clock& clock_;
  bool polled_ = false;
  uint64_t last_read_micros_ = 0;
  uint8_t last_status_ = 0;
};

}  // namespace quirn
