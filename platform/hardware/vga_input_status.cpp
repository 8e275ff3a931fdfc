/*
 * Turns the clock's microseconds into a scan line within the current frame and sets the status
 * bits from that line alone.
 */
#include "platform/hardware/vga_input_status.hpp"

#include "platform/clock.hpp"

namespace quirn {

InputStatus1 VgaInputStatus::Read() const {
  const double frame_us = 1e6 / Clock::kRetraceHz;
  const auto now = static_cast<double>(clock_.NowMicros());
  const double in_frame = now - frame_us * static_cast<double>(static_cast<uint64_t>(now / frame_us));
  const auto line = static_cast<uint32_t>(in_frame / frame_us * kLinesPerFrame);
  uint8_t v = 0;
  if (line >= kVisibleLines) v |= 0x01;
  // Retrace starts 12 lines into the blanking, so bit 3 is never set without bit 0.
  const uint32_t retrace_start = kVisibleLines + 12;
  if (line >= retrace_start && line < retrace_start + kRetraceLines) v |= 0x08;
  return InputStatus1{v};
}

}  // namespace quirn
