#pragma once
// Input status 1 (3DAh): bit 0 display disabled (horizontal or vertical blanking), bit 3
// vertical retrace, both derived from the clock and the scan timing the CRTC and the
// miscellaneous output register set up.
//
// Under the virtual clock time passes only while a program waits, and a loop that polls 3DAh
// is such a wait: a read that finds the clock where the previous read left it first lets the
// time pass until either bit changes. So "wait for the retrace" loops end after a few reads,
// at the same machine time in every run.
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
};

class VgaInputStatus {
 public:
  explicit VgaInputStatus(Clock& clock) : clock_(clock) {}
  InputStatus1 Read(const ScanTiming& timing);

 private:
  Clock& clock_;
  uint64_t last_read_micros_ = UINT64_MAX;
};

}  // namespace quirn
