/*
 * Drives the emulated PC keyboard from key press to BIOS buffer and checks each stage on the way.
 * Keys go in through the fixture's Down, Up and Tap or as raw host codes; they come out as bytes
 * at port 60h, as INT 9 calls, and as words and flag bits in the BIOS data area. Some tests put
 * their own INT 9 routine in front of the BIOS one, others hold delivery back with CLI, the
 * interrupt mask or a withheld EOI. Steps within a test build on the state left by earlier ones,
 * so their order matters.
 */
#include <string>

#include "tests/platform_input/input_fixture.hpp"
#include "platform/hardware/input/keyboard.hpp"
#include "platform/hardware/pic.hpp"
#include "platform/hardware/pc_speaker.hpp"

namespace quirn::test {
namespace {

using KeyboardPath = InputFixture;

TEST_F(KeyboardPath, MakeCodeReachesTheBufferAndShiftStateFollowsTheShiftKeys) {
  EXPECT_EQ(Bda16(bda::kKeyboardHead), 0x1E);
  EXPECT_EQ(Bda16(bda::kKeyboardTail), 0x1E);
  Tap(kKeyA);
  Down(kLeftShift);
  // Bit 1 is the left Shift and bit 0 the right one, so the value goes 02h, 03h, then 00h once
  // both are up.
  EXPECT_EQ(Bda8(bda::kShiftState) & 0x03, 0x02);
  Tap(kKeyA);
  Down(kRightShift);
  EXPECT_EQ(Bda8(bda::kShiftState) & 0x03, 0x03);
  Up(kLeftShift);
  Up(kRightShift);
  EXPECT_EQ(Bda8(bda::kShiftState) & 0x03, 0x00);
  // The words sit in the buffer from 001Eh on, with the tail behind them.
  EXPECT_EQ(Bda16(0x1E), 0x1E61);
  // Each word is scan code then character: 1Eh with 61h for the plain key, 41h for the shifted
  // one. Two words of two bytes move the tail from 1Eh to 22h.
  EXPECT_EQ(Bda16(0x20), 0x1E41);
  EXPECT_EQ(Bda16(bda::kKeyboardTail), 0x22);
  EXPECT_EQ(m().In(0x60), 0xB6);  // the last byte stays readable
}

TEST_F(KeyboardPath, GreyKeysComeWithTheirPrefixAndCtrlAltKeepLeftAndRightApart) {
  Tap(kGreyUp);
  Down(kRightCtrl);
  EXPECT_EQ(Bda8(bda::kShiftState) & 0x04, 0x04);
  // The general Ctrl bit is set for either key, so which one is down has to be read from two other
  // bytes: the left here, the right in the next check.
  EXPECT_EQ(Bda8(bda::kShiftStateHeld) & 0x01, 0x00);  // left Ctrl not held
  EXPECT_EQ(Bda8(bda::kKeyboardFlags3) & 0x04, 0x04);
  Down(kLeftCtrl);
  Up(kRightCtrl);
  EXPECT_EQ(Bda8(bda::kShiftState) & 0x04, 0x04);  // the left one still holds Ctrl
  Up(kLeftCtrl);
  EXPECT_EQ(Bda8(bda::kShiftState) & 0x04, 0x00);
  EXPECT_EQ(Int(0x16, 0x1000).ax, 0x48E0);
}

TEST_F(KeyboardPath, FakeShiftsAroundGreyKeysLeaveTheShiftStateAlone) {
  // Num Lock's lamp on: the keyboard wraps the grey key in E0 2A / E0 AA.
  Tap(kNumLock);
  ASSERT_EQ(m().keyboard.lamps(), 0x02);
  std::vector<uint8_t> seen;
  const FarPtr bios = m().memory.Vector(9);
  // Hooked after the Num Lock tap, so that key's own bytes are not in the list. The routine passes
  // control on to the old vector, without which nothing would reach the buffer.
  m().memory.SetVector(9, m().callbacks.Register([&](Machine& mm, Registers& r) {
    seen.push_back(mm.In(0x60));
    mm.CallHandler(bios, r);
  }));
  Tap(kGreyUp);
  EXPECT_EQ(seen, (std::vector<uint8_t>{0xE0, 0x2A, 0xE0, 0x48, 0xE0, 0xC8, 0xE0, 0xAA}));
  EXPECT_EQ(Bda8(bda::kShiftState) & 0x03, 0);
  EXPECT_EQ(BufferedWords(), (std::vector<uint16_t>{0x48E0}));  // not the keypad's digit 8
}

TEST_F(KeyboardPath, ReplacedRoutineThatChainsSeesEveryCodeAndTheBiosStillBuffersTheKey) {
  std::vector<uint8_t> seen;
  const FarPtr bios = m().memory.Vector(9);
  m().memory.SetVector(9, m().callbacks.Register([&](Machine& mm, Registers& r) {
    seen.push_back(mm.In(0x60));
    mm.CallHandler(bios, r);  // the BIOS reads port 60h again and sends the EOI
  }));
  Tap(kGreyUp);
  Tap(kKeyA);
  EXPECT_EQ(seen, (std::vector<uint8_t>{0xE0, 0x48, 0xE0, 0xC8, 0x1E, 0x9E}));
  EXPECT_EQ(BufferedWords(), (std::vector<uint16_t>{0x48E0, 0x1E61}));
}

// The press leaves IRQ 1 in service, so the release code 9Eh has to wait. The EOI sent by the test
// lets it through, and the flag is set first so that the second call ends its own interrupt. The
// buffer stays empty because this routine never calls the BIOS one.
TEST_F(KeyboardPath, RoutineThatDoesNotSendEoiGetsNoFurtherKeys) {
  std::vector<uint8_t> seen;
  bool acknowledge = false;
  m().memory.SetVector(9, m().callbacks.Register([&](Machine& mm, Registers&) {
    seen.push_back(mm.In(0x60));
    if (acknowledge) mm.Out(0x20, 0x20);
  }));
  Tap(kKeyA);
  EXPECT_EQ(seen, (std::vector<uint8_t>{0x1E}));
  EXPECT_TRUE(m().pic.InService(1));
  acknowledge = true;
  m().Out(0x20, 0x20);
  Settle();
  EXPECT_EQ(seen, (std::vector<uint8_t>{0x1E, 0x9E}));
  EXPECT_TRUE(BufferedWords().empty());
}

TEST_F(KeyboardPath, CliHoldsDeliveryUntilSti) {
  m().Cli();
  Down(kKeyA);
  EXPECT_EQ(Bda16(bda::kKeyboardTail), 0x1E);
  EXPECT_EQ(m().In(0x64) & 0x01, 0x01);  // the code waits in the output buffer
  m().Sti();
  m().Idle();
  EXPECT_EQ(Bda16(bda::kKeyboardTail), 0x20);
}

TEST_F(KeyboardPath, MaskedIrqIsPolledThroughTheStatusPort) {
  // Bit 1 of the mask at port 21h shuts off IRQ 1. Reading port 60h then takes the byte and clears
  // the status bit, so unmasking must not deliver the same key again.
  m().Out(0x21, m().In(0x21) | 0x02);
  Down(kKeyA);
  EXPECT_EQ(Bda16(bda::kKeyboardTail), 0x1E);
  ASSERT_EQ(m().In(0x64) & 0x01, 0x01);
  EXPECT_EQ(m().In(0x60), 0x1E);
  EXPECT_EQ(m().In(0x64) & 0x01, 0x00);
  m().Out(0x21, m().In(0x21) & ~0x02);
  Settle();
  EXPECT_EQ(Bda16(bda::kKeyboardTail), 0x1E);  // read by polling: no interrupt left over
}

TEST_F(KeyboardPath, SetLampsCommandIsAnsweredTwice) {
  // With interrupts on, the INT 9 routine could take the replies before the test reads them.
  m().Cli();
  m().Out(0x60, 0xED);
  ASSERT_EQ(m().In(0x64) & 0x01, 0x01);
  EXPECT_EQ(m().In(0x60), 0xFA);
  // The data byte of command EDh: 05h lights bits 0 and 2, Scroll Lock and Caps Lock. It gets an
  // FAh of its own, after the one for the command.
  m().Out(0x60, 0x05);
  ASSERT_EQ(m().In(0x64) & 0x01, 0x01);
  EXPECT_EQ(m().In(0x60), 0xFA);
  EXPECT_EQ(m().keyboard.lamps(), 0x05);
  m().Out(0x60, 0xF4);
  ASSERT_EQ(m().In(0x64) & 0x01, 0x01);
  EXPECT_EQ(m().In(0x60), 0xFA);
  // Echo is the exception: it answers with EEh itself, not with FAh.
  m().Out(0x60, 0xEE);
  EXPECT_EQ(m().In(0x60), 0xEE);
}

TEST_F(KeyboardPath, LockKeysToggleAndSetTheLamps) {
  Tap(kCapsLock);
  EXPECT_EQ(Bda8(bda::kShiftState) & 0x40, 0x40);
  EXPECT_EQ(m().keyboard.lamps(), 0x04);
  EXPECT_EQ(Bda8(bda::kKeyboardLamps) & 0x07, 0x04);
  Down(kCapsLock);
  m().keyboard.Advance(Now() + 2000000);  // held: the typematic repeats do not toggle again
  Settle();
  Up(kCapsLock);
  EXPECT_EQ(Bda8(bda::kShiftState) & 0x40, 0x00);
  EXPECT_EQ(m().keyboard.lamps(), 0x00);
  // A program that changes the lock bits gets the lamps set by the next INT 16h call.
  m().memory.Write8(bda::At(bda::kShiftState), 0x10);
  // Lock bits 4 to 6 of the shift state match lamp bits 0 to 2, so 10h gives lamp value 01h, just
  // as Caps Lock's 40h gave 04h.
  Int(0x16, 0x0100);
  EXPECT_EQ(m().keyboard.lamps(), 0x01);
}

// The ring has 16 slots, but one stays free because head equal to tail means empty. The sixteenth
// key is dropped with one beep, seen as two reports: the tone, then 0 when it stops.
TEST_F(KeyboardPath, FullBufferKeepsFifteenKeysAndBeeps) {
  std::vector<double> tones;
  m().speaker.SetToneSink([&](double hz) { tones.push_back(hz); });
  for (int i = 0; i < 16; ++i) Tap(kKeyA);
  EXPECT_EQ(BufferedWords().size(), 15u);
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_NEAR(tones[0], 896.4, 0.1);
  EXPECT_EQ(tones[1], 0.0);
}

TEST_F(KeyboardPath, BufferWrapsAroundItsEnd) {
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 10; ++i) Tap(kKeyA);
    EXPECT_EQ(BufferedWords().size(), 10u) << round;
  }
  // Thirty words of two bytes make 60 bytes; modulo the 32-byte ring that is 28, so the head ends
  // at 3Ah.
  EXPECT_EQ(Bda16(bda::kKeyboardHead), 0x1E + (30 * 2) % 32);
}

TEST_F(KeyboardPath, HostCodesBecomeKeysWithoutTheHostsOwnRepeatsOrPause) {
  struct Case {
    const char* what;
    std::vector<uint8_t> host;
    std::vector<uint16_t> words;
  };
  const Case cases[] = {
      {"host repeats", {0x1E, 0x1E, 0x1E, 0x9E}, {0x1E61}},
      {"host fake shifts", {0xE0, 0x2A, 0xE0, 0x47, 0xE0, 0xC7, 0xE0, 0xAA}, {0x47E0}},
      {"pause", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
  };
  for (const auto& c : cases) {
    // A fresh machine for each case, so that no key, shift or lamp state carries over. Pause
    // contains the codes 1Dh and 45h, which taken singly would be Ctrl and Num Lock; the shift and
    // lamp checks below would show that.
    machine = MakeMachine();
    for (uint8_t b : c.host) m().keyboard.HostScanCode(b, Now());
    Settle();
    EXPECT_EQ(BufferedWords(), c.words) << c.what;
    EXPECT_EQ(Bda8(bda::kShiftState), 0) << c.what;
    EXPECT_EQ(m().keyboard.lamps(), 0) << c.what;
  }
}

}  // namespace
}  // namespace quirn::test
