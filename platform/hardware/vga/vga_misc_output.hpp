#pragma once
// Miscellaneous output register (write 3C2h, read 3CCh). The sync polarities in bits 6-7 tell
// the monitor how many lines a frame shows; the BIOS sets them with the mode.
#include <cstdint>

namespace quirn {

struct MiscOutput {
  uint8_t value = 0x67;  // text mode 3: colour ports, 28 MHz clock, 400 lines

  bool colour_ports() const { return (value & 0x01) != 0; }  // CRTC at 3D4h, status at 3DAh
  int clock_select() const { return (value >> 2) & 0x03; }
  int polarity() const { return value >> 6; }
  // 40h: 400 lines, 80h: 350, C0h: 480; the reserved 00h is taken as 400.
  int scan_lines() const { return polarity() == 2 ? 350 : polarity() == 3 ? 480 : 400; }
  double refresh_hz() const { return polarity() == 3 ? 60.0 : 70.0; }

  static constexpr uint8_t kLines400 = 0x40;
  static constexpr uint8_t kLines350 = 0x80;
  static constexpr uint8_t kLines480 = 0xC0;
};

}  // namespace quirn
