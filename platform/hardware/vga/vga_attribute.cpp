/*
 * Keeps the attribute registers behind one write port that takes address and data bytes in turn,
 * and resolves text colours to DAC entries through them.
 */
#include "platform/hardware/vga/vga_attribute.hpp"

namespace quirn {

// Power-on values of a colour VGA in text mode 3: colour 6 shows DAC 20 (brown), 8-15 show 56-63.
VgaAttributeController::VgaAttributeController()
    : regs_{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
            0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00},
      address_{0x20} {}

void VgaAttributeController::WritePort(uint8_t value) {
  if (!data_state_) {
    address_.value = value & 0x3F;
  } else if (address_.index() < kRegisters) {
    regs_[address_.index()] = value;
  }
  // The state flips even when the index is out of range and the data byte was dropped, so address
  // and data stay in step.
  data_state_ = !data_state_;
}

uint8_t VgaAttributeController::ReadData() const {
  return address_.index() < kRegisters ? regs_[address_.index()] : uint8_t{0};
}

uint8_t VgaAttributeController::DacIndex(int colour) const {
  const int masked = colour & regs_[kColourPlaneEnable] & 0x0F;
  const uint8_t palette = PaletteRegister(masked);
  const uint8_t select = regs_[kColourSelect];
  const int high = (select & 0x0C) << 4;  // DAC index bits 7-6
  // Colour select bits 1-0 replace palette bits 5-4 here; otherwise all six palette bits count:
  // colour 6 at power-on gives 14h, entry 20.
  if (mode_control().palette_bits_5_4_from_colour_select())
    return static_cast<uint8_t>(high | ((select & 0x03) << 4) | (palette & 0x0F));
  return static_cast<uint8_t>(high | palette);
}

}  // namespace quirn
