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

class VgaAttributeController {
 public:
  static constexpr int kRegisters = 0x15;
  static constexpr int kModeControl = 0x10;

  VgaAttributeController();

  // Port protocol.
  void ResetFlipFlop() { data_state_ = false; }
  void WritePort(uint8_t value);  // 3C0h
  uint8_t ReadData() const;       // 3C1h

  // State, for the renderer and tests.
  bool ScreenOn() const { return address_.palette_source(); }
  bool InDataState() const { return data_state_; }
  uint8_t Register(int i) const { return regs_[static_cast<std::size_t>(i)]; }
  uint8_t PaletteRegister(int colour) const { return regs_[static_cast<std::size_t>(colour & 0x0F)] & 0x3F; }

 private:
  std::array<uint8_t, kRegisters> regs_{};
  AttrAddress address_{};
  bool data_state_ = false;
};

}  // namespace quirn
