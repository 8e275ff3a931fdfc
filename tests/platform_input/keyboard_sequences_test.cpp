// Key sequences whose outcome depends on what came before: held keys and Alt+keypad entry.
#include "tests/platform_input/input_fixture.hpp"

namespace quirn::test {
namespace {

constexpr KeyCode kGreyIns{0x52, true};
constexpr KeyCode kKeypad0{0x52, false};
constexpr KeyCode kKeypad5{0x4C, false};
constexpr KeyCode kKeypad6{0x4D, false};

struct Step {
  KeyCode key;
  enum { kDown, kUp, kHold } what;  // kHold: down for a second, past the typematic delay, then up
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<uint16_t> words;  // as INT 16h AH=10h returns them
  bool insert_active;
};

struct KeyboardSequences : InputFixture, ::testing::WithParamInterface<Case> {};

TEST_P(KeyboardSequences, BufferAndInsertState) {
  const Case& c = GetParam();
  for (const Step& s : c.steps) {
    if (s.what == Step::kUp) {
      Up(s.key);
      continue;
    }
    Down(s.key);
    if (s.what == Step::kHold) {
      const uint64_t until = Now() + 1000000;
      while (Now() < until) m().Idle();
      Up(s.key);
    }
  }
  EXPECT_EQ(BufferedWords(), c.words);
  EXPECT_EQ((Bda8(0x17) & 0x80) != 0, c.insert_active);
}

const Case kCases[] = {
    {"held_ins_stores_one_key", {{kGreyIns, Step::kHold}}, {0x52E0}, true},
    {"held_keypad_ins_stores_one_key", {{kKeypad0, Step::kHold}}, {0x5200}, true},
    // The digit 0 of the same key is an ordinary key: it repeats, after the delay at 10.9/s.
    {"held_keypad_0_in_num_lock_repeats",
     {{kNumLock, Step::kDown}, {kNumLock, Step::kUp}, {kKeypad0, Step::kHold}},
     std::vector<uint16_t>(7, 0x5230),
     false},
    {"alt_keypad_entry",
     {{kLeftAlt, Step::kDown}, {kKeypad6, Step::kDown}, {kKeypad6, Step::kUp}, {kKeypad5, Step::kDown},
      {kKeypad5, Step::kUp}, {kLeftAlt, Step::kUp}},
     {0x0041},
     false},
    {"alt_letter_restarts_keypad_entry",
     {{kLeftAlt, Step::kDown}, {kKeypad6, Step::kDown}, {kKeypad6, Step::kUp}, {kKeyA, Step::kDown},
      {kKeyA, Step::kUp}, {kKeypad5, Step::kDown}, {kKeypad5, Step::kUp}, {kLeftAlt, Step::kUp}},
     {0x1E00, 0x0005},
     false},
};

INSTANTIATE_TEST_SUITE_P(Cases, KeyboardSequences, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace quirn::test
