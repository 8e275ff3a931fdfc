#include "platform/hardware/vga/vga_crtc.hpp"

namespace quirn {

// Text mode 3, 720x400 at 70 Hz: 80 columns, 449 lines a frame of which 400 show, retrace at
// line 412 for 2 lines, 16-line characters with the cursor on rows 13-14, offset 40 (80 cells),
// line compare at its maximum (no split screen), registers 00h-07h write-protected.
VgaCrtc::VgaCrtc()
    : regs_{0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
            0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF} {}

void VgaCrtc::WriteData(uint8_t v) {
  if (index_ >= kRegisters) return;
  if (index_ <= kOverflow && vertical_retrace_end().protect()) {
    if (index_ == kOverflow) regs_[kOverflow] = static_cast<uint8_t>((regs_[kOverflow] & ~0x10) | (v & 0x10));
    return;
  }
  regs_[index_] = v;
}

uint8_t VgaCrtc::ReadData() const { return index_ < kRegisters ? regs_[index_] : uint8_t{0}; }

int VgaCrtc::LineCompare() const {
  return regs_[kLineCompare] | (overflow().line_compare_bit8() ? 0x100 : 0) |
         (maximum_scan_line().line_compare_bit9() ? 0x200 : 0);
}

int VgaCrtc::VerticalDisplayEnd() const {
  const CrtcOverflow o = overflow();
  return regs_[kVerticalDisplayEnd] | (o.vertical_display_end_bit8() ? 0x100 : 0) |
         (o.vertical_display_end_bit9() ? 0x200 : 0);
}

int VgaCrtc::VerticalTotal() const {
  const CrtcOverflow o = overflow();
  return regs_[kVerticalTotal] | (o.vertical_total_bit8() ? 0x100 : 0) | (o.vertical_total_bit9() ? 0x200 : 0);
}

int VgaCrtc::VerticalRetraceStart() const {
  const CrtcOverflow o = overflow();
  return regs_[kVerticalRetraceStart] | (o.vertical_retrace_start_bit8() ? 0x100 : 0) |
         (o.vertical_retrace_start_bit9() ? 0x200 : 0);
}

}  // namespace quirn
