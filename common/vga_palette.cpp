#include "common/vga_palette.hpp"

#include "common/pc_ports.hpp"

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

const PaletteTable kPowerOnTextPalette{{{0, 0, 0},
                                        {0, 0, 42},
                                        {0, 42, 0},
                                        {0, 42, 42},
                                        {42, 0, 0},
                                        {42, 0, 42},
                                        {42, 21, 0},
                                        {42, 42, 42},
                                        {21, 21, 21},
                                        {21, 21, 63},
                                        {21, 63, 21},
                                        {21, 63, 63},
                                        {63, 21, 21},
                                        {63, 21, 63},
                                        {63, 63, 21},
                                        {63, 63, 63}}};

// Five accesses that nothing may interleave with: the flip-flop is shared by every user of the
// attribute controller. Addressing a register with bit 5 clear blanks the screen until the
// final write switches it on again.
uint8_t ReadAttrPaletteReg(Machine& m, uint8_t Reg) {
  pc::In(m, kInputStatus1);                     // flip-flop to the address state
  pc::Out(m, kAttrAddressData, Reg);            // select the register, screen off
  const uint8_t value = pc::In(m, kAttrDataRead);
  pc::Out(m, kAttrAddressData, value);          // data state: write it back, flip-flop to address
  pc::Out(m, kAttrAddressData, kPaletteAddressSource);  // screen on
  return value;
}

void ReadDacEntry(Machine& m, uint8_t Index, uint8_t& R, uint8_t& G, uint8_t& B) {
  pc::Out(m, kDacReadIndex, Index);
  R = pc::In(m, kDacData);
  G = pc::In(m, kDacData);
  B = pc::In(m, kDacData);
}

void ReadTextPalette(Machine& m, PaletteTable& table) {
  if (!pc::HasVga(m)) {
    // Nothing answers on the ports: take the colours a VGA shows after power-on.
    table = kPowerOnTextPalette;
    return;
  }
  for (uint8_t i = 0; i < 16; ++i) {
    PaletteEntry& e = table[i];
    ReadDacEntry(m, ReadAttrPaletteReg(m, i), e.red, e.green, e.blue);
  }
}

void WriteDacEntry(Machine& m, uint8_t Index, uint8_t R, uint8_t G, uint8_t B) {
  pc::Out(m, kDacWriteIndex, Index);
  pc::Out(m, kDacData, R);
  pc::Out(m, kDacData, G);
  pc::Out(m, kDacData, B);
}

void ApplyTextPalette(Machine& m, const PaletteTable& table, std::array<uint8_t, 16>& DacIndexOf) {
  for (uint8_t i = 0; i < 16; ++i) {
    DacIndexOf[i] = ReadAttrPaletteReg(m, i);
    WriteDacEntry(m, DacIndexOf[i], table[i].red, table[i].green, table[i].blue);
  }
}

}  // namespace quirn
