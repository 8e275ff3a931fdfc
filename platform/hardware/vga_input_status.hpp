#pragma once
// Input status 1 (3DAh): bit 0 display disabled (blanking), bit 3 vertical retrace, both
// derived from the clock at 70 frames a second of 449 lines, 49 of them outside the picture.
#include <cstdint>

namespace quirn {

class Clock;

struct InputStatus1 {
  uint8_t value = 0;
  bool display_disabled() const { return (value & 0x01) != 0; }
  bool vertical_retrace() const { return (value & 0x08) != 0; }
};

class VgaInputStatus {
 public:
  static constexpr uint32_t kLinesPerFrame = 449;
  static constexpr uint32_t kVisibleLines = 400;
  static constexpr uint32_t kRetraceLines = 2;  // retrace pulse after the bottom border

  explicit VgaInputStatus(const Clock& clock) : clock_(clock) {}
  InputStatus1 Read() const;

 private:
  const Clock& clock_;
};

}  // namespace quirn
