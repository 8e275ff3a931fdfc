/*
 * Drives the VGA model through its I/O ports, as a program would, and compares the attribute
 * controller and DAC state with the values expected. Port writes depend on earlier accesses, so
 * their order within a test matters. Time comes from a virtual clock that the retrace test moves
 * on itself.
 */
#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "platform/hardware/vga/vga.hpp"
#include "platform/ports.hpp"

namespace quirn {
namespace {

struct VgaFixture : ::testing::Test {
  PortBus ports;
  // The clock and the bus are declared before the Vga, which is built from both and has to be
  // destroyed first.
  std::unique_ptr<Clock> clock = MakeVirtualClock();
  Vga vga{ports, *clock};
};

TEST_F(VgaFixture, PowerOnPaletteRegistersAndColours) {
  // Colours reach the DAC through these registers: colour 6 selects entry 0x14 = 20, the brown
  // checked below, and colour 9 selects 0x39 = 57.
  const uint8_t expected[16] = {0, 1, 2, 3, 4, 5, 0x14, 7, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(vga.attribute().PaletteRegister(i), expected[i]) << i;
  EXPECT_TRUE(vga.attribute().ScreenOn());
  EXPECT_EQ(vga.dac().Entry(20), (DacColour{0x2A, 0x15, 0x00}));  // brown
  EXPECT_EQ(vga.dac().Entry(7), (DacColour{0x2A, 0x2A, 0x2A}));
  EXPECT_EQ(vga.dac().Entry(63), (DacColour{0x3F, 0x3F, 0x3F}));
  EXPECT_EQ(vga.dac().Entry(57), (DacColour{0x15, 0x15, 0x3F}));  // light blue
}

TEST_F(VgaFixture, AttributeFlipFlopAlternatesAndStatusReadResetsIt) {
  ports.In(0x3DA);
  // Bit 5 of the address byte keeps the screen on; 0x03 leaves it clear, and the 0x20 written
  // later sets it again.
  ports.Out(0x3C0, 0x03);  // address 3, screen off
  EXPECT_FALSE(vga.attribute().ScreenOn());
  EXPECT_TRUE(vga.attribute().InDataState());
  EXPECT_EQ(ports.In(0x3C1), 0x03);
  ports.Out(0x3C0, 0x11);  // data
  EXPECT_EQ(vga.attribute().PaletteRegister(3), 0x11);
  EXPECT_FALSE(vga.attribute().InDataState());
  ports.Out(0x3C0, 0x05);  // address 5
  ports.In(0x3DA);         // back to the address state without writing data
  ports.Out(0x3C0, 0x20);
  EXPECT_TRUE(vga.attribute().ScreenOn());
  EXPECT_EQ(vga.attribute().PaletteRegister(5), 0x05);
}

TEST_F(VgaFixture, DacIndexAdvancesAfterEveryThirdByte) {
  ports.Out(0x3C8, 0x10);
  for (uint8_t v : {1, 2, 3, 4, 5, 6}) ports.Out(0x3C9, v);
  EXPECT_EQ(vga.dac().Entry(0x10), (DacColour{1, 2, 3}));
  EXPECT_EQ(vga.dac().Entry(0x11), (DacColour{4, 5, 6}));
  ports.Out(0x3C7, 0x11);
  EXPECT_EQ(ports.In(0x3C9), 4);
  EXPECT_EQ(ports.In(0x3C9), 5);
  EXPECT_EQ(ports.In(0x3C9), 6);
  EXPECT_EQ(ports.In(0x3C9), vga.dac().Entry(0x12).r);
}

TEST_F(VgaFixture, RetraceBitFollowsTheVirtualClock) {
  int retrace_seen = 0, frames = 0;
  bool was = false;
  for (int us = 0; us < 100000; us += 20) {  // 100 ms: 7 frames at 70 Hz
    // Counting rising edges counts each retrace once, however many 20 µs samples fall inside it.
    const bool now = (ports.In(0x3DA) & 0x08) != 0;
    if (now && !was) ++retrace_seen;
    was = now;
    clock->Wait(20);
  }
  frames = 7;
  EXPECT_EQ(retrace_seen, frames);
}

TEST(Ports, UnclaimedPortReadsAllOnes) {
  PortBus ports;
  EXPECT_EQ(ports.In(0x2F8), 0xFF);
  ports.Out(0x2F8, 1);  // ignored
}

}  // namespace
}  // namespace quirn
