/*
 * Holds tables of the set 1 scan codes expected for key names and for typed characters. KeyByName
 * gives a make code and whether the key is an extended one; KeyForCharacter adds whether Shift
 * must be held. Both return an empty result for what they do not know.
 */
#include "platform/host/pc_keys.hpp"

#include <gtest/gtest.h>

namespace quirn::host {
namespace {

TEST(PcKeys, ScriptKeyNamesGiveTheirSet1Codes) {
  // The second value marks keys sent with an E0 prefix and is false when left out. It is all that
  // separates some pairs: KP7 and Home are both 0x47, Enter and KPEnter both 0x1C.
  const struct {
    const char* name;
    PcKey key;
  } cases[] = {
      {"Esc", {0x01}},         {"1", {0x02}},         {"0", {0x0B}},         {"-", {0x0C}},
      {"=", {0x0D}},           {"Backspace", {0x0E}}, {"Tab", {0x0F}},       {"Q", {0x10}},
      {"P", {0x19}},           {"[", {0x1A}},         {"]", {0x1B}},         {"Enter", {0x1C}},
      {"LCtrl", {0x1D}},       {"A", {0x1E}},         {"L", {0x26}},         {";", {0x27}},
      {"'", {0x28}},           {"`", {0x29}},         {"LShift", {0x2A}},    {"\\", {0x2B}},
      {"Z", {0x2C}},           {"M", {0x32}},         {",", {0x33}},         {".", {0x34}},
      {"/", {0x35}},           {"RShift", {0x36}},    {"KP*", {0x37}},       {"LAlt", {0x38}},
      {"Space", {0x39}},       {"CapsLock", {0x3A}},  {"F1", {0x3B}},        {"F10", {0x44}},
      {"NumLock", {0x45}},     {"ScrollLock", {0x46}}, {"KP7", {0x47}},      {"KP-", {0x4A}},
      {"KP5", {0x4C}},         {"KP+", {0x4E}},       {"KP0", {0x52}},       {"KP.", {0x53}},
      {"F11", {0x57}},         {"F12", {0x58}},       {"KPEnter", {0x1C, true}}, {"RCtrl", {0x1D, true}},
      {"KP/", {0x35, true}},   {"RAlt", {0x38, true}}, {"Home", {0x47, true}}, {"Up", {0x48, true}},
      {"PgUp", {0x49, true}},  {"Left", {0x4B, true}}, {"Right", {0x4D, true}}, {"End", {0x4F, true}},
      {"Down", {0x50, true}},  {"PgDn", {0x51, true}}, {"Ins", {0x52, true}}, {"Del", {0x53, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto k = KeyByName(c.name);
    // Stops the test here, since the lines below read through k.
    ASSERT_TRUE(k);
    EXPECT_EQ(k->make, c.key.make);
    EXPECT_EQ(k->extended, c.key.extended);
  }
  // Names must match exactly, including case. "!" is a character typed with Shift, not the name of
  // a key.
  for (const char* bad : {"", "a", "F0", "F13", "F01", "!", "Shift", "KP10", "esc"})
    EXPECT_FALSE(KeyByName(bad)) << bad;
}

TEST(PcKeys, CharactersAreTypedWithShiftWhereTheUsLayoutNeedsIt) {
  // Characters on one key share its make code: '/' and '?' are both 0x35 and differ only in Shift.
  const struct {
    char c;
    uint8_t make;
    bool shifted;
  } cases[] = {{'a', 0x1E, false}, {'A', 0x1E, true}, {'!', 0x02, true}, {')', 0x0B, true},
               {'_', 0x0C, true},  {'{', 0x1A, true}, {':', 0x27, true}, {'"', 0x28, true},
               {'~', 0x29, true},  {'|', 0x2B, true}, {'<', 0x33, true}, {'?', 0x35, true},
               {' ', 0x39, false}, {'/', 0x35, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.c);
    const auto k = KeyForCharacter(c.c);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->key.make, c.make);
    EXPECT_EQ(k->shifted, c.shifted);
  }
  EXPECT_FALSE(KeyForCharacter('\t'));
  // Where char is signed this value is negative, so a lookup must not use it directly as an index.
  EXPECT_FALSE(KeyForCharacter('\x80'));
}

}  // namespace
}  // namespace quirn::host
