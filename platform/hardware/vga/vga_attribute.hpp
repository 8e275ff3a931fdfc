#pragma once
// VGA attribute controller: 21 registers behind one port pair, selected through an address
// register whose bit 5 (palette address source) switches the screen on.
#include <array>
#include <cstddef>
#include <cstdint>

namespace quirn {

// The byte written to 3C0h in the address state.
struct AttrAddress {
  uint8_t value = 0;
  uint8_t index() const { return value & 0x1F; }
  bool palette_source() const { return (value & 0x20) != 0; }  // 1: screen on
};

// 10h attribute mode control.
struct AttrModeControl {
  uint8_t value = 0;
  bool graphics() const { return (value & 0x01) != 0; }
  bool line_graphics() const { return (value & 0x04) != 0; }  // C0h-DFh fill the 9th column
  bool blink() const { return (value & 0x08) != 0; }          // 0: 16 background colours
  bool split_ignores_panning() const { return (value & 0x20) != 0; }
  bool palette_bits_5_4_from_colour_select() const { return (value & 0x80) != 0; }
};

class VgaAttributeController {
 public:
  static constexpr int kRegisters = 0x15;
  static constexpr int kModeControl = 0x10;
  static constexpr int kOverscan = 0x11;
  static constexpr int kColourPlaneEnable = 0x12;
  static constexpr int kHorizontalPanning = 0x13;
  static constexpr int kColourSelect = 0x14;

  VgaAttributeController();

  // Port protocol.
  void ResetFlipFlop() { data_state_ = false; }
  void WritePort(uint8_t value);  // 3C0h
  uint8_t ReadAddress() const { return address_.value; }  // 3C0h read
  uint8_t ReadData() const;       // 3C1h

  // State, for the renderer and tests.
  bool ScreenOn() const { return address_.palette_source(); }
  bool InDataState() const { return data_state_; }
  uint8_t Register(int i) const { return regs_[static_cast<std::size_t>(i)]; }
  uint8_t PaletteRegister(int colour) const { return regs_[static_cast<std::size_t>(colour & 0x0F)] & 0x3F; }
  AttrModeControl mode_control() const { return {regs_[kModeControl]}; }
  // The DAC entry that colour 0-15 of a text cell shows, through the palette register, the
  // colour plane enable mask and the colour select bits.
  uint8_t DacIndex(int colour) const;

 private:
  std::array<uint8_t, kRegisters> regs_{};
  AttrAddress address_{};
  bool data_state_ = false;
};

}  // namespace quirn
