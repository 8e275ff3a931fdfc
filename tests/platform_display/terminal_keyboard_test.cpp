#include "platform/host/terminal_keyboard.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "fake_host_input.hpp"
#include "platform/host/wheel_keys.hpp"

namespace quirn::host {
namespace {

using std::chrono::milliseconds;
using Clock = TerminalKeyboard::Clock;

struct Case {
  const char* bytes;
  const char* codes;  // make codes at once, then the breaks once the hold is over
};

TEST(TerminalKeyboard, SequencesBecomeTheScanCodesOfTheirKeys) {
  const Case cases[] = {
      {"a", "1E | 9E"},
      {"A", "2A 1E | 9E AA"},
      {"!", "2A 02 | 82 AA"},
      {"~", "2A 29 | A9 AA"},
      {" ", "39 | B9"},
      {"\r", "1C | 9C"},
      {"\t", "0F | 8F"},
      {"\x7f", "0E | 8E"},
      {"\x03", "1D 2E | AE 9D"},  // Ctrl+C is a key of the program, no signal
      {"\x1a", "1D 2C | AC 9D"},
      {"\x1bx", "38 2D | AD B8"},  // Alt+x
      {"\x1b[A", "E0 48 | E0 C8"},
      {"\x1b[B", "E0 50 | E0 D0"},
      {"\x1b[C", "E0 4D | E0 CD"},
      {"\x1b[D", "E0 4B | E0 CB"},
      {"\x1bOA", "E0 48 | E0 C8"},  // application cursor keys
      {"\x1b[H", "E0 47 | E0 C7"},
      {"\x1b[F", "E0 4F | E0 CF"},
      {"\x1b[1~", "E0 47 | E0 C7"},
      {"\x1b[4~", "E0 4F | E0 CF"},
      {"\x1b[2~", "E0 52 | E0 D2"},
      {"\x1b[3~", "E0 53 | E0 D3"},
      {"\x1b[5~", "E0 49 | E0 C9"},
      {"\x1b[6~", "E0 51 | E0 D1"},
      {"\x1bOP", "3B | BB"},
      {"\x1bOS", "3E | BE"},
      {"\x1b[[A", "3B | BB"},  // the Linux console's F1
      {"\x1b[15~", "3F | BF"},
      {"\x1b[21~", "44 | C4"},
      {"\x1b[23~", "57 | D7"},
      {"\x1b[24~", "58 | D8"},
      {"\x1b[1;5A", "1D E0 48 | E0 C8 9D"},  // Ctrl+Up
      {"\x1b[1;2B", "2A E0 50 | E0 D0 AA"},  // Shift+Down
      {"\x1b[5;3~", "38 E0 49 | E0 C9 B8"},  // Alt+PgUp
      {"\x1b[Z", "2A 0F | 8F AA"},           // Shift+Tab
      {"\x1b[I", " | "},                     // focus report: no key
      {"\xc3\xa9", " | "},                   // a character no PC key types
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    TerminalKeyboard k;
    test::RecordingInput in;
    const auto t0 = Clock::now();
    k.Feed(c.bytes, t0, in);
    const std::string made = in.Take();
    k.Expire(t0 + TerminalKeyHold::kTapHold, in);
    EXPECT_EQ(made + " | " + in.Take(), c.codes);
  }
}

TEST(TerminalKeyboard, LoneEscWaitsForTheRestOfASequence) {
  TerminalKeyboard k;
  test::RecordingInput in;
  const auto t0 = Clock::now();
  k.Feed("\x1b", t0, in);
  k.Expire(t0 + milliseconds(10), in);
  EXPECT_EQ(in.Take(), "");
  k.Feed("[", t0 + milliseconds(20), in);
  k.Feed("B", t0 + milliseconds(30), in);
  EXPECT_EQ(in.Take(), "E0 50") << "a sequence split over reads";
  k.Expire(t0 + milliseconds(200), in);
  EXPECT_EQ(in.Take(), "E0 D0");

  k.Feed("\x1b", t0 + milliseconds(300), in);
  k.Expire(t0 + milliseconds(300) + TerminalInputDecoder::kEscTimeout, in);
  EXPECT_EQ(in.Take(), "01");
  k.Expire(t0 + milliseconds(500), in);
  EXPECT_EQ(in.Take(), "81");
  k.Feed("\x1b\x1b", t0 + milliseconds(600), in);
  EXPECT_EQ(in.Take(), "01") << "the first of two ESCs is Esc at once";
}

TEST(TerminalKeyboard, TerminalRepeatsKeepTheKeyDownUntilTheyStop) {
  TerminalKeyboard k;
  test::RecordingInput in;
  const auto t0 = Clock::now();
  k.Feed("j", t0, in);
  EXPECT_EQ(in.Take(), "24");
  for (int ms = 40; ms <= 400; ms += 40) {
    k.Feed("j", t0 + milliseconds(ms), in);
    k.Expire(t0 + milliseconds(ms + 20), in);
  }
  EXPECT_EQ(in.Take(), "") << "held: the keyboard model repeats it";
  k.Expire(t0 + milliseconds(400) + TerminalKeyHold::kRepeatGap - milliseconds(1), in);
  EXPECT_EQ(in.Take(), "");
  k.Expire(t0 + milliseconds(400) + TerminalKeyHold::kRepeatGap, in);
  EXPECT_EQ(in.Take(), "A4");
}

TEST(TerminalKeyboard, KeysOfOneReadAreTypedEachInTurn) {
  TerminalKeyboard k;
  test::RecordingInput in;
  const auto t0 = Clock::now();
  k.Feed("aaB", t0, in);
  EXPECT_EQ(in.Take(), "1E 9E 1E 9E 2A 30");
  k.Feed("c", t0 + milliseconds(10), in);
  EXPECT_EQ(in.Take(), "B0 AA 2E") << "another key releases the held one";
  k.ReleaseAll(in);
  EXPECT_EQ(in.Take(), "AE");
}

TEST(TerminalKeyboard, KittyProtocolReportsGiveMakeAndBreakAsTheyCome) {
  const Case cases[] = {
      {"\x1b[97u", "1E"},               // a down
      {"\x1b[97;1:3u", "9E"},           // a up
      {"\x1b[97;1:2u", ""},             // repeated: the keyboard model repeats it
      {"\x1b[97;2u", "1E"},             // with Shift held: Shift is a key of its own
      {"\x1b[57441u", "2A"},            // left Shift
      {"\x1b[57441;2:3u", "AA"},
      {"\x1b[57448;5u", "E0 1D"},       // right Ctrl
      {"\x1b[57443;3:3u", "B8"},        // left Alt up
      {"\x1b[27u", "01"},
      {"\x1b[13;1:3u", "9C"},
      {"\x1b[57414u", "E0 1C"},         // keypad Enter
      {"\x1b[57399u", "52"},            // keypad 0
      {"\x1b[57417u", "4B"},            // keypad left arrow: keypad 4
      {"\x1b[A", "E0 48"},              // the short form is a press
      {"\x1b[1;1:3A", "E0 C8"},
      {"\x1b[5;1:3~", "E0 C9"},
      {"\x1b[15~", "3F"},
      {"\x1bOP", "3B"},
      {"\x1b[1;1:3P", "BB"},
      {"\x1b[?11u", ""},                // the terminal's answer to the query
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    TerminalKeyboard k;
    k.SetReportsReleases(true);
    test::RecordingInput in;
    const auto t0 = Clock::now();
    k.Feed(c.bytes, t0, in);
    k.Expire(t0 + std::chrono::seconds(2), in);
    EXPECT_EQ(in.Take(), c.codes) << "no release is made up";
  }
}

TEST(TerminalKeyboard, KittyKeysStillDownAreReleasedWhenTheTerminalIsGivenBack) {
  TerminalKeyboard k;
  k.SetReportsReleases(true);
  test::RecordingInput in;
  const auto t0 = Clock::now();
  k.Feed("\x1b[57442u\x1b[99;5u\x1b[99;5:3u\x1b[1;5B", t0, in);
  EXPECT_EQ(in.Take(), "1D 2E") << "C let go at once stays down a while; Down waits behind it";
  k.Expire(t0 + std::chrono::milliseconds(HostEventQueue::kMinPressMillis + 1), in);
  EXPECT_EQ(in.Take(), "AE E0 50");
  k.ReleaseAll(in);
  EXPECT_EQ(in.Take(), "9D E0 D0");
  k.Feed("\x1b[99u\x1b[99;1:3u", t0 + std::chrono::seconds(1), in);
  k.ReleaseAll(in);
  EXPECT_EQ(in.Take(), "2E AE") << "a held release goes when the terminal is given back";
}

TEST(TerminalKeyboard, KittyQueryAnswerIsSeenOnce) {
  TerminalKeyboard k;
  test::RecordingInput in;
  k.Feed("\x1b[?0u", Clock::now(), in);
  EXPECT_TRUE(k.TakeKittyReply());
  EXPECT_FALSE(k.TakeKittyReply());
  EXPECT_EQ(in.Take(), "");
}

// Reports in turn on one keyboard: each is motion from the cell before, in mickeys (8 across
// and 16 down per cell); the first from the middle of the screen, where the driver starts.
// The mouse reaches the driver only while a button is held: a pointer passing over the
// terminal, or a click, moves nothing; a drag moves it by its way from the press (8 mickeys a
// column, 16 a row).
TEST(TerminalKeyboard, OnlyADragMovesTheMouse) {
  const Case cases[] = {
      {"\x1b[<35;12;8M", ""},                             // passing over without a button
      {"\x1b[<0;11;6M", "button 0 down"},                 // a press where it is
      {"\x1b[<32;12;6M", "motion 8,0"},                   // the drag
      {"\x1b[<32;12;8M", "motion 0,32"},
      {"\x1b[<0;13;8m", "motion 8,0 button 0 up"},        // let go a column on
      {"\x1b[<35;40;20M", ""},                            // passing over again
      {"\x1b[<2;1;1M", "button 1 down"},
      {"\x1b[<34;100;40M", "motion 639,399"},             // beyond the screen: its last pixel
      {"\x1b[<2;100;40m", "button 1 up"},
      {"\x1b[<1;80;25M", "button 2 down"},
      {"\x1b[<1;80;25m", "button 2 up"},
      // A click in one read: the release waits until the press is a few frames old.
      {"\x1b[<0;80;25M\x1b[<0;80;25m\x1b[<2;79;25M", "button 0 down"},
  };
  TerminalKeyboard k;
  test::RecordingInput in;
  auto t = Clock::now();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    t += std::chrono::milliseconds(100);
    k.Feed(c.bytes, t, in);
    EXPECT_EQ(in.Take(), c.codes);
  }
  k.Expire(t + std::chrono::milliseconds(HostEventQueue::kMinPressMillis - 1), in);
  EXPECT_EQ(in.Take(), "");
  k.Expire(t + std::chrono::milliseconds(HostEventQueue::kMinPressMillis), in);
  EXPECT_EQ(in.Take(), "button 0 up button 1 down") << "and the press after it in its turn";
  k.ReleaseAll(in);
  EXPECT_EQ(in.Take(), "button 1 up") << "the terminal given back lets go of the button";
}

TEST(TerminalKeyboard, DragRowsOfA50RowScreenAreAsFarApart) {
  TerminalKeyboard k;
  k.SetScreen(80, 50);
  test::RecordingInput in;
  k.Feed("\x1b[<0;41;26M\x1b[<32;41;31M", Clock::now(), in);
  EXPECT_EQ(in.Take(), "button 0 down motion 0,80") << "5 rows of 8 pixels down";
}

// A notch of the wheel (buttons 4 and 5 of the reports, with or without modifiers) is a tap of
// Up or Down held as long as a typed key; notches in one read follow each other. The codes
// are listed with the milliseconds at which they arrive.
TEST(TerminalKeyboard, WheelNotchesAreTapsOfUpAndDown) {
  static_assert(kWheelTapMillis == 100);
  const Case cases[] = {
      {"\x1b[<64;10;10M", "0: E0 48, 100: E0 C8"},
      {"\x1b[<65;10;10M", "0: E0 50, 100: E0 D0"},
      {"\x1b[<69;70;3M", "0: E0 50, 100: E0 D0"},  // with Shift
      {"\x1b[<80;1;1M", "0: E0 48, 100: E0 C8"},   // with Ctrl
      {"\x1b[<66;10;10M", ""},                     // sideways
      {"\x1b[<64;10;10m", ""},                     // no wheel lets go
      {"\x1b[<65;10;10M\x1b[<65;10;10M", "0: E0 50, 100: E0 D0 E0 50, 200: E0 D0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    TerminalKeyboard k;
    test::RecordingInput in;
    const auto start = Clock::now();
    k.Feed(c.bytes, start, in);
    std::string got;
    for (int ms = 0; ms <= 300; ++ms) {
      if (ms > 0) k.Expire(start + milliseconds(ms), in);
      const std::string codes = in.Take();
      if (!codes.empty()) got += (got.empty() ? "" : ", ") + std::to_string(ms) + ": " + codes;
    }
    EXPECT_EQ(got, c.codes);
  }
}

TEST(TerminalKeyboard, WheelSetOffMovesNothing) {
  TerminalKeyboard k;
  k.SetWheelKeys(false);
  test::RecordingInput in;
  const auto t = Clock::now();
  k.Feed("\x1b[<64;10;10M\x1b[<65;10;10M", t, in);
  k.Expire(t + milliseconds(1000), in);
  EXPECT_EQ(in.Take(), "");
}

// A tap is held for machine time: on the virtual clock a program's waits run machine time far
// ahead of the host's, and a key held for host milliseconds would repeat many times over.
struct MachineTimedInput : test::RecordingInput {
  Clock::time_point machine{};
  Clock::time_point MachineTime() const override { return machine; }
};

TEST(TerminalKeyboardPoll, ATapIsReleasedByMachineTime) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  TerminalKeyboard k;
  MachineTimedInput in;
  in.machine = Clock::time_point(std::chrono::seconds(1));
  ASSERT_EQ(::write(fds[1], "a", 1), 1);
  k.Poll(fds[0], in);
  EXPECT_EQ(in.Take(), "1E");
  in.machine += TerminalKeyHold::kTapHold;
  k.Poll(fds[0], in);
  EXPECT_EQ(in.Take(), "9E") << "released once the machine's time is up, however little host time passed";
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace quirn::host
