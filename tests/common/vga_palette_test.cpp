/*
 * Runs the reading and setting of the text palette against an emulated machine. A colour number
 * passes through two tables: its attribute controller register selects a DAC entry, which holds
 * the red, green and blue values. The tests point registers away from their defaults, so that code
 * skipping the first table would give other colours.
 */
#include <gtest/gtest.h>

#include "common/vga_palette.hpp"
#include "platform/machine.hpp"
#include "platform/hardware/vga/vga.hpp"

namespace quirn {
namespace {

struct PaletteFixture : ::testing::Test {
  // The machine is given a pointer to this sink, so the sink must outlive it.
  StringOutputSink out;
  std::unique_ptr<Machine> MakeMachine(Settings s = {}) {
    MachineOptions o;
    o.settings = s;
    o.console = &out;
    return std::make_unique<Machine>(std::move(o));
  }
  // Sets palette register `reg` the way a program does, through the ports.
  static void SetPaletteRegister(Machine& m, uint8_t reg, uint8_t value) {
    // Reading 3DAh makes the next write to 3C0h an index; the one after that is the value.
    m.In(0x3DA);
    m.Out(0x3C0, reg);
    m.Out(0x3C0, value);
    // Bit 5 of the index gives the palette back to the display; without it the screen stays blank.
    m.Out(0x3C0, 0x20);
  }
};

TEST_F(PaletteFixture, ReadingLeavesEveryRegisterAndTurnsTheScreenOn) {
  auto m = MakeMachine();
  SetPaletteRegister(*m, 3, 0x2B);
  std::array<uint8_t, VgaAttributeController::kRegisters> before{};
  for (int i = 0; i < VgaAttributeController::kRegisters; ++i) before[static_cast<size_t>(i)] = m->vga.attribute().Register(i);
  // Index 5 is left waiting for its value, so a reader that did not reset the sequence first would
  // have its own index stored in register 5.
  m->In(0x3DA);
  m->Out(0x3C0, 0x05);  // leave the controller mid-sequence, screen off
  PaletteTable t{};
  ReadTextPalette(*m, t);
  for (int i = 0; i < VgaAttributeController::kRegisters; ++i)
    EXPECT_EQ(m->vga.attribute().Register(i), before[static_cast<size_t>(i)]) << i;
  EXPECT_TRUE(m->vga.attribute().ScreenOn());
  EXPECT_EQ(t[6], (PaletteEntry{0x2A, 0x15, 0x00}));  // brown, from DAC 20
  // 2Bh is 101011b: the weak red bit, the strong green bit and both blue bits give 15h, 2Ah and
  // 3Fh.
  EXPECT_EQ(t[3], (PaletteEntry{0x15, 0x2A, 0x3F}));  // DAC 2Bh
  EXPECT_EQ(t[15], (PaletteEntry{0x3F, 0x3F, 0x3F}));
}

TEST_F(PaletteFixture, AColourShowsTheDacEntryItsRegisterSelects) {
  auto m = MakeMachine();
  SetPaletteRegister(*m, 1, 9);
  WriteDacEntry(*m, 9, 10, 20, 30);
  // A lookup by colour number alone would find this entry instead.
  WriteDacEntry(*m, 1, 1, 2, 3);
  PaletteTable t{};
  ReadTextPalette(*m, t);
  EXPECT_EQ(t[1], (PaletteEntry{10, 20, 30}));
}

TEST_F(PaletteFixture, ApplyChangesTheSelectedDacEntriesNotTheRegisters) {
  auto m = MakeMachine();
  SetPaletteRegister(*m, 2, 40);
  PaletteTable t{};
  for (uint8_t i = 0; i < 16; ++i) t[i] = PaletteEntry{i, static_cast<uint8_t>(i + 1), static_cast<uint8_t>(63 - i)};
  std::array<uint8_t, 16> dac_of{};
  ApplyTextPalette(*m, t, dac_of);
  EXPECT_EQ(dac_of[2], 40);
  EXPECT_EQ(dac_of[6], 20);
  EXPECT_EQ(m->vga.attribute().PaletteRegister(2), 40);
  EXPECT_EQ(m->vga.dac().Entry(40), (DacColour{2, 3, 61}));
  EXPECT_EQ(m->vga.dac().Entry(20), (DacColour{6, 7, 57}));
  EXPECT_EQ(m->vga.dac().Entry(2), (DacColour{0x00, 0x2A, 0x00}));  // untouched green
  PaletteTable back{};
  ReadTextPalette(*m, back);
  // This can hold only because the sixteen registers select sixteen different DAC entries.
  EXPECT_EQ(back, t);
}

TEST_F(PaletteFixture, WithoutVgaThePowerOnColoursAreTaken) {
  auto m = MakeMachine(Settings().Set("VGA", "0"));
  PaletteTable t{};
  ReadTextPalette(*m, t);
  EXPECT_EQ(t[6], (PaletteEntry{0x2A, 0x15, 0x00}));
  EXPECT_EQ(t[9], (PaletteEntry{0x15, 0x15, 0x3F}));
  // All sixteen are what the VGA itself shows after power-on.
  const VgaAttributeController attr;
  const VgaDac dac;
  for (int i = 0; i < 16; ++i) {
    const DacColour& c = dac.Entry(attr.PaletteRegister(i));
    EXPECT_EQ(t[static_cast<size_t>(i)], (PaletteEntry{c.r, c.g, c.b})) << i;
  }
}

}  // namespace
}  // namespace quirn
