#pragma once
// How the BIOS reaches the VGA: through its ports, as ROM code does. Without a VGA the writes
// go nowhere and the reads return FFh.
#include <cstdint>

namespace quirn {
class PortBus;
class Vga;
}

namespace quirn::bios {

class VgaPorts {
 public:
  static constexpr uint16_t kAttribute = 0x3C0;
  static constexpr uint16_t kAttributeRead = 0x3C1;
  static constexpr uint16_t kMiscWrite = 0x3C2;
  static constexpr uint16_t kSequencer = 0x3C4;
  static constexpr uint16_t kPixelMask = 0x3C6;
  static constexpr uint16_t kDacReadIndex = 0x3C7;  // read: DAC state
  static constexpr uint16_t kDacWriteIndex = 0x3C8;
  static constexpr uint16_t kDacData = 0x3C9;
  static constexpr uint16_t kMiscRead = 0x3CC;
  static constexpr uint16_t kCrtc = 0x3D4;
  static constexpr uint16_t kInputStatus = 0x3DA;
  // CRTC indexes that read the attribute controller's flip-flop (bit 7) and address.
  static constexpr uint8_t kAttrFlipFlopIndex = 0x24;
  static constexpr uint8_t kAttrAddressIndex = 0x26;

  // `vga` is the machine's VGA when one is attached, else nullptr.
  VgaPorts(PortBus& ports, Vga* vga) : ports_(ports), vga_(vga) {}

  void ResetFlipFlop();

  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);

  uint8_t Crtc(uint8_t index) { return Indexed(kCrtc, index); }
  void SetCrtc(uint8_t index, uint8_t value) { SetIndexed(kCrtc, index, value); }
  uint8_t Sequencer(uint8_t index) { return Indexed(kSequencer, index); }
  void SetSequencer(uint8_t index, uint8_t value) { SetIndexed(kSequencer, index, value); }
  // Attribute registers; each access leaves the flip-flop in the address state and the screen
  // on (palette address source set).
  uint8_t Attribute(uint8_t index);
  void SetAttribute(uint8_t index, uint8_t value);
  void SetDac(uint8_t index, uint8_t r, uint8_t g, uint8_t b);
  void Dac(uint8_t index, uint8_t& r, uint8_t& g, uint8_t& b);
  // Writes a ROM font of `height` lines into the character generator.
  void LoadFont(int height);

 private:
  // An index/data pair: the index to `port`, the data at `port` + 1.
  uint8_t Indexed(uint16_t port, uint8_t index);
  void SetIndexed(uint16_t port, uint8_t index, uint8_t value);

  PortBus& ports_;
  Vga* vga_;
};

}  // namespace quirn::bios
