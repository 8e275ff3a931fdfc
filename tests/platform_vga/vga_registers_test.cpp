// The register models behind the ports, and input status 1 against the virtual clock.
#include <cmath>

#include "tests/platform_vga/vga_fixture.hpp"

namespace quirn::test {
namespace {

TEST(VgaRegisters, Mode3CrtcValuesReadBackThroughThePorts) {
  VgaMachine v;
  const uint8_t expected[0x19] = {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
                                  0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
  for (uint8_t i = 0; i < 0x19; ++i) {
    v.m->Out(0x3D4, i);
    EXPECT_EQ(v.m->In(0x3D4), i);
    EXPECT_EQ(v.m->In(0x3D5), expected[i]) << int{i};
  }
  EXPECT_EQ(v.m->In(0x3CC), 0x67);
  v.m->Out(0x3C4, 0x01);
  EXPECT_EQ(v.m->In(0x3C5), 0x00);  // 9-dot cells
  EXPECT_EQ(v.m->vga.crtc().LineCompare(), 0x3FF);
  EXPECT_EQ(v.m->vga.crtc().VerticalDisplayEnd(), 399);
}

TEST(VgaRegisters, ProtectionKeepsRegisters0To7ButTheLineCompareBit) {
  VgaMachine v;
  v.Crtc(0x01, 0x27);
  v.Crtc(0x06, 0x00);
  v.Crtc(0x07, 0x00);  // only bit 4 (line compare bit 8) is taken
  EXPECT_EQ(v.m->vga.crtc().Register(0x01), 0x4F);
  EXPECT_EQ(v.m->vga.crtc().Register(0x06), 0xBF);
  EXPECT_EQ(v.m->vga.crtc().Register(0x07), 0x0F);
  v.Crtc(0x11, 0x0E);  // protection off
  v.Crtc(0x01, 0x27);
  v.Crtc(0x07, 0x00);
  EXPECT_EQ(v.m->vga.crtc().Register(0x01), 0x27);
  EXPECT_EQ(v.m->vga.crtc().Register(0x07), 0x00);
}

struct LineCompareCase {
  uint8_t low, overflow, maximum_scan_line;
  int expected;
};

class LineCompare : public ::testing::TestWithParam<LineCompareCase> {};

TEST_P(LineCompare, TenBitsFromThreeRegisters) {
  const LineCompareCase c = GetParam();
  VgaCrtc crtc;
  crtc.SetRegister(0x18, c.low);
  crtc.SetRegister(0x07, c.overflow);
  crtc.SetRegister(0x09, c.maximum_scan_line);
  EXPECT_EQ(crtc.LineCompare(), c.expected);
  EXPECT_EQ(crtc.CharacterHeight(), (c.maximum_scan_line & 0x1F) + 1);
}

INSTANTIATE_TEST_SUITE_P(VgaRegisters, LineCompare,
                         ::testing::Values(LineCompareCase{0x7F, 0x1F, 0x4F, 0x37F}, LineCompareCase{0x7F, 0x1F, 0x0F, 0x17F},
                                           LineCompareCase{0x7F, 0x0F, 0x0F, 0x07F}, LineCompareCase{0x00, 0xEF, 0x47, 0x200},
                                           LineCompareCase{0xFF, 0x1F, 0x4F, 0x3FF}));

TEST(VgaRegisters, AttributeFlipFlopAndAddressReadThroughCrtc24hAnd26h) {
  VgaMachine v;
  v.m->In(0x3DA);
  v.m->Out(0x3C0, 0x31);  // address 11h, palette source on: now in the data state
  v.m->Out(0x3D4, 0x24);
  EXPECT_EQ(v.m->In(0x3D5) & 0x80, 0x80);
  v.m->Out(0x3D4, 0x26);
  EXPECT_EQ(v.m->In(0x3D5), 0x31);
  EXPECT_EQ(v.m->In(0x3C0), 0x31);
  v.m->In(0x3DA);
  v.m->Out(0x3D4, 0x24);
  EXPECT_EQ(v.m->In(0x3D5) & 0x80, 0x00);
}

// Polls 3DAh the way programs wait for the start of a vertical retrace; returns the reads.
int WaitForRetraceStart(Machine& m) {
  int reads = 0;
  while (++reads, m.In(0x3DA) & 0x08) {}
  while (++reads, !(m.In(0x3DA) & 0x08)) {}
  return reads;
}

struct RetraceCase {
  uint8_t misc;
  double frame_us;
};

class RetracePolling : public ::testing::TestWithParam<RetraceCase> {};

TEST_P(RetracePolling, LoopsEndAtTheRetraceOfEachFrameUnderTheVirtualClock) {
  const RetraceCase c = GetParam();
  VgaMachine v;
  v.m->Out(0x3C2, c.misc);
  const double line_us = c.frame_us / 449;  // 449 lines a frame, retrace from line 412
  for (int frame = 0; frame < 3; ++frame) {
    const int reads = WaitForRetraceStart(*v.m);
    EXPECT_LT(reads, 4 * 449);  // a few reads per change of the status, not one per microsecond
    const double at = static_cast<double>(v.m->clock->NowMicros());
    const double expected = frame * c.frame_us + 412 * line_us;
    EXPECT_GE(at, expected) << frame;
    EXPECT_LT(at, expected + 1.0) << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(VgaRegisters, RetracePolling,
                         ::testing::Values(RetraceCase{0x67, 1e6 / 70}, RetraceCase{0xA7, 1e6 / 70},
                                           RetraceCase{0xE3, 1e6 / 60}));

TEST(VgaRegisters, DisplayDisabledBitTogglesWithinAPictureLine) {
  VgaMachine v;
  const uint64_t start = v.m->clock->NowMicros();
  EXPECT_EQ(start, 0u);  // the mode set at start takes no machine time
  while (!(v.m->In(0x3DA) & 0x01)) {}
  while (v.m->In(0x3DA) & 0x01) {}
  // From the start of line 0 through its horizontal blanking into line 1: one line's time.
  EXPECT_LE(v.m->clock->NowMicros() - start, static_cast<uint64_t>(std::ceil(1e6 / 70 / 449)));
}

TEST(VgaRegisters, WithoutVgaThePortsAreUnclaimed) {
  Settings s;
  s.Set("VGA", "0");
  VgaMachine v(s);
  EXPECT_EQ(v.m->In(0x3D5), 0xFF);
  EXPECT_EQ(v.m->In(0x3DA), 0xFF);
  EXPECT_EQ(v.m->In(0x3CC), 0xFF);
}

}  // namespace
}  // namespace quirn::test
