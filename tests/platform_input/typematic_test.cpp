/*
 * Tests key repeat by recording when the make code of A reaches an interrupt 9 handler that stands
 * in for the BIOS one. RunUntil idles the machine up to a given time, and the tests then compare
 * the recorded times or their number.
 */
#include "tests/platform_input/input_fixture.hpp"

namespace quirn::test {
namespace {

struct Typematic : InputFixture {
  std::vector<uint64_t> make_times;  // machine time of each make code of A the program saw
  void SetUp() override {
    m().memory.SetVector(9, m().callbacks.Register([this](Machine& mm, Registers&) {
      if (mm.In(0x60) == kKeyA.code) make_times.push_back(mm.clock->NowMicros());
      // Ends the interrupt at the controller; without it no further key would arrive.
      mm.Out(0x20, 0x20);
    }));
  }
  void RunUntil(uint64_t micros) {
    while (Now() < micros) m().Idle();
  }
};

TEST_F(Typematic, HeldKeyRepeatsAfterTheDelayAtTheDefaultRate) {
  m().keyboard.Press(kKeyA, 0);
  RunUntil(499000);
  EXPECT_EQ(make_times.size(), 1u);
  RunUntil(500000 + 3 * 91740 + 100);
  ASSERT_EQ(make_times.size(), 5u);
  // Starts at 2 because the gap before the first repeat is the 500 ms delay.
  for (size_t i = 2; i < make_times.size(); ++i)  // 10.9 a second
    EXPECT_NEAR(static_cast<double>(make_times[i] - make_times[i - 1]), 91740.0, 100.0) << i;
  m().keyboard.Release(kKeyA, Now());
  RunUntil(Now() + 1000000);
  EXPECT_EQ(make_times.size(), 5u);
}

TEST_F(Typematic, OnlyTheKeyPressedLastRepeats) {
  const KeyCode b{0x30, false};
  m().keyboard.Press(kKeyA, 0);
  m().keyboard.Press(b, 300000);
  RunUntil(2000000);
  EXPECT_EQ(make_times.size(), 1u);  // A is still down, but B took the repeat
}

TEST_F(Typematic, RateCommandChangesDelayAndRate) {
  // Keeps the handler from taking the FAh replies out of port 60h before the loop reads them.
  m().Cli();
  for (uint8_t byte : {0xF3, 0x00}) {  // 250 ms, 30 a second
    m().Out(0x60, byte);
    EXPECT_EQ(m().In(0x60), 0xFA);
  }
  m().Sti();
  m().keyboard.Press(kKeyA, Now());
  const uint64_t start = Now();
  RunUntil(start + 250000 + 33360 + 100);
  // The press, then repeats at 250 ms and 283.36 ms.
  EXPECT_EQ(make_times.size(), 3u);
}

TEST_F(Typematic, BiosSetsDelayAndRate) {
  Registers r;
  r.ax = 0x0305;
  r.bx = 0x031F;  // 1 s, 2 a second
  m().Interrupt(0x16, r);
  EXPECT_EQ(m().keyboard.repeat_delay_micros(), 1000000u);
  // Rate 1Fh gives (8 + 7) * 2^3 units of 4170 us, or 500400 us.
  EXPECT_EQ(m().keyboard.repeat_period_micros(), 15u * 8 * 4170);
}

}  // namespace
}  // namespace quirn::test
