/*
 * Calls the INT 16h functions as a program would and checks the words and flags they return. Keys
 * are tapped or held through the fixture, the BIOS handler turns them into buffered words, and the
 * calls then peek at, take or add such words. Reading drains the buffer, so several tests tap the
 * same keys again before the next check.
 */
#include "tests/platform_input/input_fixture.hpp"

namespace quirn::test {
namespace {

using KeyboardService = InputFixture;

TEST_F(KeyboardService, PeekLeavesTheKeyAndReadTakesIt) {
  Registers r = Int(0x16, 0x0100);
  EXPECT_TRUE(r.zero);
  Tap(kKeyA);
  r = Int(0x16, 0x0100);
  EXPECT_FALSE(r.zero);
  EXPECT_EQ(r.ax, 0x1E61);
  // A second peek returns the same word, so the first did not take it.
  EXPECT_EQ(Int(0x16, 0x0100).ax, 0x1E61);
  EXPECT_EQ(Int(0x16, 0x0000).ax, 0x1E61);
  EXPECT_TRUE(Int(0x16, 0x0100).zero);
}

TEST_F(KeyboardService, ReadWaitsForAKeyWhileTimeAndTicksGoOn) {
  // A key arrives at the fifth tick, pressed from the timer hook.
  m().memory.SetVector(0x1C, m().callbacks.Register([&](Machine& mm, Registers&) {
    // The hook runs while the read below is waiting. Testing for exactly 5 presses the key at one
    // tick only.
    if (mm.memory.Read32(bda::At(bda::kTimerTicks)) == 5) mm.keyboard.Press(kKeyEsc, mm.clock->NowMicros());
  }));
  m().Cli();  // the BIOS waits with interrupts on and gives the caller's flag back
  EXPECT_EQ(Int(0x16, 0x0000).ax, 0x011B);
  EXPECT_FALSE(m().InterruptsEnabled());
  // The read returned before the sixth tick, so the wait ended promptly once the key was there.
  EXPECT_EQ(Ticks(), 5u);
}

TEST_F(KeyboardService, StandardFunctionsSkipOrTranslateWhatOnlyTheExtendedOnesReturn) {
  const KeyCode f11{0x57, false}, grey_enter{0x1C, true}, grey_slash{0x35, true}, grey_home{0x47, true};
  for (KeyCode k : {f11, grey_enter, grey_slash, grey_home}) Tap(k);
  // The extended read empties the buffer, hence the second round of taps.
  EXPECT_EQ(BufferedWords(), (std::vector<uint16_t>{0x8500, 0xE00D, 0xE02F, 0x47E0}));
  for (KeyCode k : {f11, grey_enter, grey_slash, grey_home}) Tap(k);
  // The standard peek removes the F11 word 8500h, which it cannot return, and shows the next one
  // translated: E00Dh becomes 1C0Dh, with the key's own scan code in place of E0h.
  EXPECT_EQ(Int(0x16, 0x0100).ax, 0x1C0D);  // F11 dropped on the way
  EXPECT_EQ(Int(0x16, 0x0000).ax, 0x1C0D);
  EXPECT_EQ(Int(0x16, 0x0000).ax, 0x352F);
  EXPECT_EQ(Int(0x16, 0x0000).ax, 0x4700);
}

TEST_F(KeyboardService, ShiftFlagsOfFunctionsTwoAndTwelve) {
  Down(kLeftShift);
  Down(kRightCtrl);
  Tap(kCapsLock);
  // Left Shift is 02h, Ctrl of either side 04h and the Caps Lock state 40h.
  EXPECT_EQ(Int(0x16, 0x0200).al(), 0x02 | 0x04 | 0x40);
  Down(kCapsLock);  // a second press toggles Caps Lock off again
  const Registers r = Int(0x16, 0x1200);
  EXPECT_EQ(r.al(), 0x02 | 0x04);
  // AH tells about keys being down, so its 40h is the Caps Lock key itself, while the lock state
  // in AL is already off.
  EXPECT_EQ(r.ah(), 0x04 | 0x40);  // right Ctrl held, Caps Lock held
}

// AL is 0 when the word in CX was stored and 1 when there was no room; the buffer holds 15 words.
TEST_F(KeyboardService, StoreKeyFunctionReportsAFullBuffer) {
  for (int i = 0; i < 15; ++i) EXPECT_EQ(Int(0x16, 0x0500, 0x3B00).al(), 0) << i;
  EXPECT_EQ(Int(0x16, 0x0500, 0x3B00).al(), 1);
}

// Words the key tables give with the modifiers held.
TEST_F(KeyboardService, KeyTablesForModifiersAndLocks) {
  struct Case {
    std::vector<KeyCode> held;
    std::vector<KeyCode> locks;  // tapped before
    KeyCode key;
    // Scan code in the high byte, character in the low one; some combinations use another code, as
    // Shift+F1 gives 54h instead of 3Bh.
    uint16_t word;
  };
  const KeyCode f1{0x3B, false}, one{0x02, false}, two{0x03, false}, six{0x07, false}, tab{0x0F, false};
  const KeyCode kp7{0x47, false}, kp5{0x4C, false}, bracket{0x1A, false}, space{0x39, false};
  const KeyCode backspace{0x0E, false}, grey_del{0x53, true}, f12{0x58, false};
  const Case cases[] = {
      {{}, {}, kKeyA, 0x1E61},
      {{kLeftShift}, {}, kKeyA, 0x1E41},
      {{kLeftCtrl}, {}, kKeyA, 0x1E01},
      {{kLeftAlt}, {}, kKeyA, 0x1E00},
      {{}, {kCapsLock}, kKeyA, 0x1E41},
      {{kRightShift}, {kCapsLock}, kKeyA, 0x1E61},
      {{kRightShift}, {kCapsLock}, one, 0x0221},  // Caps Lock leaves the digits alone
      {{}, {}, f1, 0x3B00},
      {{kLeftShift}, {}, f1, 0x5400},
      {{kRightCtrl}, {}, f1, 0x5E00},
      {{kLeftAlt}, {}, f1, 0x6800},
      {{kLeftAlt}, {}, f12, 0x8C00},
      {{kLeftCtrl}, {}, two, 0x0300},
      {{kLeftCtrl}, {}, six, 0x071E},
      {{kLeftAlt}, {}, one, 0x7800},
      {{kLeftShift}, {}, tab, 0x0F00},
      {{kLeftCtrl}, {}, bracket, 0x1A1B},
      {{kLeftCtrl}, {}, backspace, 0x0E7F},
      {{kLeftAlt}, {}, space, 0x3920},
      {{}, {}, kp7, 0x4700},
      {{}, {kNumLock}, kp7, 0x4737},
      {{kLeftShift}, {kNumLock}, kp7, 0x4700},
      {{}, {kNumLock}, kp5, 0x4C35},
      {{kLeftCtrl}, {}, kp7, 0x7700},
      {{}, {kNumLock}, grey_del, 0x53E0},  // grey keys ignore Num Lock
      {{kLeftCtrl}, {}, grey_del, 0x93E0},
      {{kLeftAlt}, {}, grey_del, 0xA300},
  };
  for (const auto& c : cases) {
    machine = MakeMachine();
    // Locks are tapped before the modifiers go down, so the lock keys act unmodified. Shift
    // reverses an active lock: with Num Lock on, Shift and keypad 7 give Home, 4700h.
    for (KeyCode k : c.locks) Tap(k);
    for (KeyCode k : c.held) Down(k);
    Tap(c.key);
    // Comparing the whole buffer with one word also shows that locks and modifiers store nothing
    // themselves.
    EXPECT_EQ(BufferedWords(), (std::vector<uint16_t>{c.word})) << std::hex << c.word;
  }
}

TEST_F(KeyboardService, AltWithKeypadDigitsEntersACharacterCode) {
  Down(kLeftAlt);
  for (uint8_t code : {0x4C, 0x4B}) Tap(KeyCode{code, false});  // 5, 4
  EXPECT_TRUE(BufferedWords().empty());
  Up(kLeftAlt);
  // The digits build up a decimal number, 5 * 10 + 4 = 54 = 36h, stored with scan code 0 when Alt
  // is released.
  EXPECT_EQ(BufferedWords(), (std::vector<uint16_t>{0x0036}));
}

TEST_F(KeyboardService, InsertTogglesItsStateAndIsBuffered) {
  const KeyCode grey_ins{0x52, true};
  Tap(grey_ins);
  // Bit 7 is the insert state; each press flips it and still stores a word, so two taps leave it
  // off with two words buffered.
  EXPECT_EQ(Bda8(bda::kShiftState) & 0x80, 0x80);
  Tap(grey_ins);
  EXPECT_EQ(Bda8(bda::kShiftState) & 0x80, 0x00);
  EXPECT_EQ(BufferedWords(), (std::vector<uint16_t>{0x52E0, 0x52E0}));
}

}  // namespace
}  // namespace quirn::test
