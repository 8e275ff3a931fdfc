/*
 * Checks the PC timer against the virtual clock, so results are exact and do not depend on the
 * host's speed. Time advances through WaitMicros and port accesses; channel 0 then raises the
 * ticks that the BIOS counts in its data area, and channel 2 feeds the speaker. The tests look at
 * that count, INT 1Ah, the INT 1Ch hook, the counter ports and the tones reported to a sink.
 */
#include "platform/bios/timer_bios.hpp"
#include "tests/platform_input/input_fixture.hpp"
#include "platform/hardware/pc_speaker.hpp"

namespace quirn::test {
namespace {

using Timer = InputFixture;

TEST_F(Timer, TickCountFollowsTheVirtualClock) {
  EXPECT_EQ(Ticks(), 0u);
  struct Case {
    uint64_t at_micros;
    uint32_t ticks;  // floor(t * 1193182 / 65536)
  };
  // One tick takes 65536 / 1193182 s, about 54925.4 us, which the first two cases bracket. Times
  // must ascend, since the wait is an unsigned difference from the current time.
  const Case cases[] = {{54924, 0}, {54926, 1}, {1000000, 18}, {10000000, 182}, {60000000, 1092}};
  for (const auto& c : cases) {
    m().WaitMicros(c.at_micros - Now());
    EXPECT_EQ(Ticks(), c.ticks) << c.at_micros;
  }
}

TEST_F(Timer, TicksHeldOffByCliAreAllCountedAfterSti) {
  m().Cli();
  // Eighteen ticks fall due in this second while none can be delivered; none may be dropped or
  // merged.
  m().WaitMicros(1000000);
  EXPECT_EQ(Ticks(), 0u);
  m().Sti();
  m().Idle();
  EXPECT_EQ(Ticks(), 18u);
}

TEST_F(Timer, MidnightRollsTheCountOverAndSetsTheFlag) {
  m().memory.Write32(bda::At(bda::kTimerTicks), bios::kTicksPerDay - 1);
  // Longer than one tick (54.9 ms) and shorter than two, so the count takes exactly the step from
  // its last value to 0.
  m().WaitMicros(60000);
  EXPECT_EQ(Ticks(), 0u);
  EXPECT_EQ(Bda8(bda::kMidnightFlag), 1);
}

TEST_F(Timer, TimeOfDayServiceReadsAndSetsTheCountAndClearsTheFlag) {
  m().memory.Write32(bda::At(bda::kTimerTicks), bios::kTicksPerDay - 1);
  m().WaitMicros(60000);
  Registers r = Int(0x1A, 0x0000);
  EXPECT_EQ(r.al(), 1);
  // CX holds the high half of the count and DX the low half. AL reports the midnight flag, which
  // this call also clears.
  EXPECT_EQ((r.cx << 16) | r.dx, 0);
  EXPECT_EQ(Int(0x1A, 0x0000).al(), 0);  // read once, then gone
  Registers set;
  set.ax = 0x0100;
  set.cx = 0x0012;
  set.dx = 0x3456;
  m().Interrupt(0x1A, set);
  EXPECT_EQ(Ticks(), 0x00123456u);
}

TEST_F(Timer, UserHookRunsOnEveryTick) {
  int hooked = 0;
  m().memory.SetVector(0x1C, m().callbacks.Register([&](Machine&, Registers&) { ++hooked; }));
  m().WaitMicros(1000000);
  EXPECT_EQ(hooked, 18);
}

TEST_F(Timer, LatchedCountOfChannelZeroReadsLowThenHigh) {
  // Mode 3 with reload 65536 counts down by two per input clock, twice per period.
  struct Case {
    uint64_t at_micros;
    uint16_t count;
  };
  // At 20000 us, 23863 clocks have passed: 65536 - 47726 = 17810. At 30000 us it is 35795, past
  // the half period of 32768, so the count has reloaded and gone down by 2 * 3027 to 59482.
  const Case cases[] = {
      {1000, static_cast<uint16_t>(65536 - 2 * 1193)},  // 1193 clocks after start
      {20000, static_cast<uint16_t>(65536 - 2 * 23863)},
      {30000, static_cast<uint16_t>(65536 - 2 * (35795 - 32768))},  // second half period
  };
  for (const auto& c : cases) {
    // Each port access takes 1 us before it acts.
    m().WaitMicros(c.at_micros - 1 - Now());
    m().Out(0x43, 0x00);
    m().WaitMicros(1000);  // the latch holds while time passes
    // The port hands out the low byte first; separate statements fix the order of the two reads.
    const uint8_t low = m().In(0x40);
    const uint8_t high = m().In(0x40);
    EXPECT_EQ(low | (high << 8), c.count) << c.at_micros;
  }
}

TEST_F(Timer, ReprogrammedChannelZeroChangesTheTickRate) {
  m().Out(0x43, 0x34);  // channel 0, low/high, mode 2
  m().Out(0x40, 0x00);
  m().Out(0x40, 0x80);  // 32768: twice the BIOS rate
  m().WaitMicros(1000000);
  // 1193182 / 32768 is 36.4 interrupts a second, and the BIOS counts each as a tick whatever the
  // rate.
  EXPECT_EQ(Ticks(), 36u);
  m().Out(0x43, 0x00);
  const uint16_t count = static_cast<uint16_t>(m().In(0x40) | (m().In(0x40) << 8));
  EXPECT_GE(count, 1);
  EXPECT_LE(count, 32768);
}

TEST_F(Timer, SpeakerSoundsChannelTwoWhileGateAndDataAreOn) {
  std::vector<double> tones;
  m().speaker.SetToneSink([&](double hz) { tones.push_back(hz); });
  // Channel 2, low then high byte, mode 3. The bytes A9h and 04h make 04A9h, which is 1193.
  m().Out(0x43, 0xB6);
  m().Out(0x42, 0xA9);
  m().Out(0x42, 0x04);  // 1193 -> 1000.15 Hz
  m().Out(0x61, m().In(0x61) | 0x01);
  EXPECT_TRUE(tones.empty());  // gate alone: no sound
  m().Out(0x61, m().In(0x61) | 0x03);
  // Clears gate and data together; the sink hears of the silence as a tone of 0.
  m().Out(0x61, m().In(0x61) & 0xFC);
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_NEAR(tones[0], 1000.15, 0.01);
  EXPECT_EQ(tones[1], 0.0);
}

}  // namespace
}  // namespace quirn::test
