/*
 * Carries the BIOS's register accesses to the port bus, hiding the index/data pairs and the
 * attribute controller's single port, where a flip-flop decides whether a byte is an index or
 * data. Resetting that flip-flop and loading a font go straight to the VGA object and do nothing
 * without one.
 */
#include "platform/bios/vga_ports.hpp"

#include "platform/hardware/vga/vga.hpp"
#include "platform/ports.hpp"

namespace quirn::bios {

namespace {
constexpr uint8_t kPaletteSource = 0x20;
}

// What a read of 3DAh does to the attribute controller, without the read: the BIOS's own
// accesses are no polling loop and take no machine time.
void VgaPorts::ResetFlipFlop() {
  if (vga_) vga_->attribute().ResetFlipFlop();
}

uint8_t VgaPorts::In(uint16_t port) { return ports_.In(port); }

void VgaPorts::LoadFont(int height) {
  if (vga_) vga_->LoadFont(height);
}
void VgaPorts::Out(uint16_t port, uint8_t value) { ports_.Out(port, value); }

uint8_t VgaPorts::Indexed(uint16_t port, uint8_t index) {
  ports_.Out(port, index);
  return ports_.In(static_cast<uint16_t>(port + 1));
}

void VgaPorts::SetIndexed(uint16_t port, uint8_t index, uint8_t value) {
  ports_.Out(port, index);
  ports_.Out(static_cast<uint16_t>(port + 1), value);
}

// An index without bit 5 blanks the screen, so bit 5 is sent again afterwards. The read leaves the
// flip-flop expecting data; without the second reset, 20h would land in register `index`.
uint8_t VgaPorts::Attribute(uint8_t index) {
  ResetFlipFlop();
  ports_.Out(kAttribute, index);
  const uint8_t v = ports_.In(kAttributeRead);
  ResetFlipFlop();
  ports_.Out(kAttribute, kPaletteSource);
  ResetFlipFlop();
  return v;
}

void VgaPorts::SetAttribute(uint8_t index, uint8_t value) {
  ResetFlipFlop();
  ports_.Out(kAttribute, index);
  ports_.Out(kAttribute, value);
  ports_.Out(kAttribute, kPaletteSource);
  ResetFlipFlop();
}

void VgaPorts::SetDac(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  ports_.Out(kDacWriteIndex, index);
  ports_.Out(kDacData, r);
  ports_.Out(kDacData, g);
  ports_.Out(kDacData, b);
}

void VgaPorts::Dac(uint8_t index, uint8_t& r, uint8_t& g, uint8_t& b) {
  ports_.Out(kDacReadIndex, index);
  r = ports_.In(kDacData);
  g = ports_.In(kDacData);
  b = ports_.In(kDacData);
}

}  // namespace quirn::bios
