#include "platform/hardware/vga/vga_dac.hpp"

namespace quirn {

// The first 64 entries hold the EGA colours (bits rgbRGB: primaries 2Ah, secondaries 15h), as the
// BIOS loads them for the text modes; the rest is a grey ramp.
VgaDac::VgaDac() {
  for (int i = 0; i < 64; ++i) {
    auto level = [i](int primary_bit, int secondary_bit) {
      return static_cast<uint8_t>(((i >> primary_bit) & 1) * 0x2A + ((i >> secondary_bit) & 1) * 0x15);
    };
    entries_[static_cast<std::size_t>(i)] = DacColour{level(2, 5), level(1, 4), level(0, 3)};
  }
  for (int i = 64; i < 256; ++i) {
    const auto v = static_cast<uint8_t>((i - 64) * 63 / 191);
    entries_[static_cast<std::size_t>(i)] = DacColour{v, v, v};
  }
}

void VgaDac::SetReadIndex(uint8_t i) {
  read_index_ = i;
  read_part_ = 0;
  reading_ = true;
}

void VgaDac::SetWriteIndex(uint8_t i) {
  write_index_ = i;
  write_part_ = 0;
  reading_ = false;
}

uint8_t VgaDac::ReadData() {
  const DacColour& c = entries_[read_index_];
  const uint8_t v = read_part_ == 0 ? c.r : read_part_ == 1 ? c.g : c.b;
  if (++read_part_ == 3) {
    read_part_ = 0;
    ++read_index_;
  }
  return v;
}

void VgaDac::WriteData(uint8_t v) {
  pending_[write_part_] = v & 0x3F;
  if (++write_part_ == 3) {
    entries_[write_index_] = DacColour{pending_[0], pending_[1], pending_[2]};
    write_part_ = 0;
    ++write_index_;
  }
}

}  // namespace quirn
