#pragma once
// The colours of the 16 text colours, read from and written to the VGA through its ports
// (common/pc_ports.hpp: the host's virtual PC or, in the DOS build, the real one).
#include <array>
#include <cstdint>

namespace quirn {

class Machine;

struct PaletteEntry {
  uint8_t red = 0, green = 0, blue = 0;  // 0..63 each
  bool operator==(const PaletteEntry&) const = default;
};

// Entry i is text colour i; stored as red, green, blue bytes.
using PaletteTable = std::array<PaletteEntry, 16>;
static_assert(sizeof(PaletteTable) == 48);

// The text colours of a VGA after power-on (the EGA colours).
extern const PaletteTable kPowerOnTextPalette;

// Attribute palette register `Reg` (0..15): the DAC entry that text colour `Reg` is shown with.
uint8_t ReadAttrPaletteReg(Machine& m, uint8_t Reg);
void ReadDacEntry(Machine& m, uint8_t Index, uint8_t& R, uint8_t& G, uint8_t& B);
// Without a VGA the table gets the colours of a VGA after power-on.
void ReadTextPalette(Machine& m, PaletteTable& table);
void WriteDacEntry(Machine& m, uint8_t Index, uint8_t R, uint8_t G, uint8_t B);
// Gives the text colours the table's colours through the DAC entries their palette registers
// select; the registers themselves stay. `DacIndexOf` receives those entries.
void ApplyTextPalette(Machine& m, const PaletteTable& table, std::array<uint8_t, 16>& DacIndexOf);

}  // namespace quirn
