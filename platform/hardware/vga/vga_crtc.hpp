#pragma once
// VGA CRT controller: 25 registers behind the index/data pair 3D4h/3D5h. The registers that
// shape the text picture have value types that name their bits; the rest are kept as written.
//
// Addresses it produces are in character cells (words of character and attribute): the start
// address, the cursor location, and one row pitch of 2 x offset cells.
#include <array>
#include <cstddef>
#include <cstdint>

namespace quirn {

// 07h: the high bits of the vertical values.
struct CrtcOverflow {
  uint8_t value = 0;
  bool vertical_total_bit8() const { return (value & 0x01) != 0; }
  bool vertical_display_end_bit8() const { return (value & 0x02) != 0; }
  bool vertical_retrace_start_bit8() const { return (value & 0x04) != 0; }
  bool line_compare_bit8() const { return (value & 0x10) != 0; }
  bool vertical_total_bit9() const { return (value & 0x20) != 0; }
  bool vertical_display_end_bit9() const { return (value & 0x40) != 0; }
  bool vertical_retrace_start_bit9() const { return (value & 0x80) != 0; }
};

// 08h: the first row scan of the top character row.
struct CrtcPresetRowScan {
  uint8_t value = 0;
  int preset_row_scan() const { return value & 0x1F; }
};

// 09h: character height - 1, line compare bit 9, double scan.
struct CrtcMaximumScanLine {
  uint8_t value = 0;
  int maximum_scan_line() const { return value & 0x1F; }
  bool line_compare_bit9() const { return (value & 0x40) != 0; }
  bool double_scan() const { return (value & 0x80) != 0; }
};

// 0Ah: first cursor row scan; bit 5 switches the cursor off.
struct CrtcCursorStart {
  uint8_t value = 0;
  int start_line() const { return value & 0x1F; }
  bool cursor_off() const { return (value & 0x20) != 0; }
};

// 0Bh: last cursor row scan; bits 5-6 delay the cursor by that many cells.
struct CrtcCursorEnd {
  uint8_t value = 0;
  int end_line() const { return value & 0x1F; }
  int skew() const { return (value >> 5) & 0x03; }
};

// 11h: where the vertical retrace ends (low 4 bits of the line count); bit 7 write-protects
// registers 00h-07h, except the line-compare bit of 07h.
struct CrtcVerticalRetraceEnd {
  uint8_t value = 0;
  int end_low_bits() const { return value & 0x0F; }
  bool protect() const { return (value & 0x80) != 0; }
};

class VgaCrtc {
 public:
  static constexpr int kRegisters = 0x19;
  enum Index : uint8_t {
    kHorizontalTotal = 0x00,
    kHorizontalDisplayEnd = 0x01,
    kVerticalTotal = 0x06,
    kOverflow = 0x07,
    kPresetRowScan = 0x08,
    kMaximumScanLine = 0x09,
    kCursorStart = 0x0A,
    kCursorEnd = 0x0B,
    kStartAddressHigh = 0x0C,
    kStartAddressLow = 0x0D,
    kCursorLocationHigh = 0x0E,
    kCursorLocationLow = 0x0F,
    kVerticalRetraceStart = 0x10,
    kVerticalRetraceEnd = 0x11,
    kVerticalDisplayEnd = 0x12,
    kOffset = 0x13,
    kUnderlineLocation = 0x14,
    kModeControl = 0x17,
    kLineCompare = 0x18,
  };

  VgaCrtc();  // the values of text mode 3 with 16-line characters

  // Port protocol.
  void WriteIndex(uint8_t v) { index_ = v; }  // 3D4h
  uint8_t ReadIndex() const { return index_; }
  void WriteData(uint8_t v);  // 3D5h
  uint8_t ReadData() const;

  // Direct access for the BIOS's mode tables and tests; honours no write protection.
  uint8_t Register(int i) const { return regs_[static_cast<std::size_t>(i)]; }
  void SetRegister(int i, uint8_t v) { regs_[static_cast<std::size_t>(i)] = v; }

  CrtcOverflow overflow() const { return {regs_[kOverflow]}; }
  CrtcPresetRowScan preset_row_scan() const { return {regs_[kPresetRowScan]}; }
  CrtcMaximumScanLine maximum_scan_line() const { return {regs_[kMaximumScanLine]}; }
  CrtcCursorStart cursor_start() const { return {regs_[kCursorStart]}; }
  CrtcCursorEnd cursor_end() const { return {regs_[kCursorEnd]}; }
  CrtcVerticalRetraceEnd vertical_retrace_end() const { return {regs_[kVerticalRetraceEnd]}; }

  int CharacterHeight() const { return maximum_scan_line().maximum_scan_line() + 1; }
  int Columns() const { return regs_[kHorizontalDisplayEnd] + 1; }
  uint16_t StartAddress() const { return Word(kStartAddressHigh, kStartAddressLow); }
  uint16_t CursorLocation() const { return Word(kCursorLocationHigh, kCursorLocationLow); }
  // Cells from one character row to the next: the offset counts pairs of words.
  int RowPitch() const { return regs_[kOffset] * 2; }
  // The scan line after which the picture restarts at address 0 (10 bits).
  int LineCompare() const;
  // The vertical values in scan lines.
  int VerticalDisplayEnd() const;   // last line of the picture
  int VerticalTotal() const;        // lines per frame - 2
  int VerticalRetraceStart() const;

 private:
  uint16_t Word(int high, int low) const {
    return static_cast<uint16_t>((regs_[static_cast<std::size_t>(high)] << 8) | regs_[static_cast<std::size_t>(low)]);
  }

  std::array<uint8_t, kRegisters> regs_{};
  uint8_t index_ = 0;
};

}  // namespace quirn
