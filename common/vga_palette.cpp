#include "common/vga_palette.hpp"

#include "platform/machine.hpp"
#include "platform/hardware/vga/vga_attribute.hpp"
#include "platform/hardware/vga/vga_dac.hpp"

namespace quirn {

namespace {
constexpr uint16_t kInputStatus1 = 0x3DA;
constexpr uint16_t kAttrAddressData = 0x3C0;
constexpr uint16_t kAttrDataRead = 0x3C1;
constexpr uint16_t kDacReadIndex = 0x3C7;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint8_t kPaletteAddressSource = 0x20;
}  // namespace

// Five accesses that nothing may interleave with: the flip-flop is shared by every user of the
// attribute controller. Addressing a register with bit 5 clear blanks the screen until the
// final write switches it on again.
uint8_t ReadAttrPaletteReg(Machine& m, uint8_t Reg) {
  m.In(kInputStatus1);                     // flip-flop to the address state
  m.Out(kAttrAddressData, Reg);            // select the register, screen off
  const uint8_t value = m.In(kAttrDataRead);
  m.Out(kAttrAddressData, value);          // data state: write it back, flip-flop to address
  m.Out(kAttrAddressData, kPaletteAddressSource);  // screen on
  return value;
}

void ReadDacEntry(Machine& m, uint8_t Index, uint8_t& R, uint8_t& G, uint8_t& B) {
  m.Out(kDacReadIndex, Index);
  R = m.In(kDacData);
  G = m.In(kDacData);
  B = m.In(kDacData);
}

void ReadTextPalette(Machine& m, PaletteTable& table) {
  if (!m.settings.HasVga()) {
    // Nothing answers on the ports: take the colours a VGA shows after power-on.
    const VgaAttributeController attr;
    const VgaDac dac;
    for (int i = 0; i < 16; ++i) {
      const DacColour& c = dac.Entry(attr.PaletteRegister(i));
      table[static_cast<size_t>(i)] = PaletteEntry{c.r, c.g, c.b};
    }
    return;
  }
  for (uint8_t i = 0; i < 16; ++i) {
    PaletteEntry& e = table[i];
    ReadDacEntry(m, ReadAttrPaletteReg(m, i), e.red, e.green, e.blue);
  }
}

void WriteDacEntry(Machine& m, uint8_t Index, uint8_t R, uint8_t G, uint8_t B) {
  m.Out(kDacWriteIndex, Index);
  m.Out(kDacData, R);
  m.Out(kDacData, G);
  m.Out(kDacData, B);
}

void ApplyTextPalette(Machine& m, const PaletteTable& table, std::array<uint8_t, 16>& DacIndexOf) {
  for (uint8_t i = 0; i < 16; ++i) {
    DacIndexOf[i] = ReadAttrPaletteReg(m, i);
    WriteDacEntry(m, DacIndexOf[i], table[i].red, table[i].green, table[i].blue);
  }
}

}  // namespace quirn
