/*
 * Maps key names and characters to make codes and writes the bytes a key sends. Names are looked
 * up in a fixed table first, then as function keys, then as single characters. Names of one
 * character and typed characters share TypingKey, which finds the key by its place in a row.
 * AppendMake and AppendBreak turn the resulting key into scan code bytes.
 */
#include "platform/host/pc_keys.hpp"

#include <array>
#include <cctype>
#include <string>

namespace quirn::host {

namespace {

struct NamedKey {
  std::string_view name;
  PcKey key;
};

// Keypad digits have the same make codes as the grey cursor keys and differ only in `extended`,
// which stays false here: KP8 is 48h, Up is E0h 48h.
constexpr NamedKey kNamed[] = {
    {"Esc", keys::kEsc},         {"Enter", keys::kEnter},       {"Space", keys::kSpace},
    {"Tab", keys::kTab},         {"Backspace", keys::kBackspace}, {"Up", keys::kUp},
    {"Down", keys::kDown},       {"Left", keys::kLeft},         {"Right", keys::kRight},
    {"Home", keys::kHome},       {"End", keys::kEnd},           {"PgUp", keys::kPgUp},
    {"PgDn", keys::kPgDn},       {"Ins", keys::kIns},           {"Del", keys::kDel},
    {"LShift", keys::kLShift},   {"RShift", keys::kRShift},     {"LCtrl", keys::kLCtrl},
    {"RCtrl", keys::kRCtrl},     {"LAlt", keys::kLAlt},         {"RAlt", keys::kRAlt},
    {"CapsLock", keys::kCapsLock}, {"NumLock", keys::kNumLock}, {"ScrollLock", keys::kScrollLock},
    {"KP0", {0x52}},             {"KP1", {0x4F}},               {"KP2", {0x50}},
    {"KP3", {0x51}},             {"KP4", {0x4B}},               {"KP5", {0x4C}},
    {"KP6", {0x4D}},             {"KP7", {0x47}},               {"KP8", {0x48}},
    {"KP9", {0x49}},             {"KP.", {0x53}},               {"KP+", keys::kKpPlus},
    {"KP-", keys::kKpMinus},     {"KP*", keys::kKpStar},        {"KP/", keys::kKpSlash},
    {"KPEnter", keys::kKpEnter},
};

// Make codes of the typing keys by their unshifted character, row by row.
constexpr std::string_view kRows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
// Codes run on without gaps within a row, so a key's code is the row's start plus its place: `e`
// is third in the second row, 10h + 2 = 12h. The strings must keep this order.
constexpr uint8_t kRowStart[] = {0x02, 0x10, 0x1E, 0x2B};
// The shifted characters of the same keys, in the same places.
constexpr std::string_view kShiftedRows[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~",
                                             "|ZXCVBNM<>?"};

std::optional<TypedKey> TypingKey(char c) {
  for (size_t r = 0; r < std::size(kRows); ++r) {
    if (const size_t i = kRows[r].find(c); i != std::string_view::npos)
      return TypedKey{PcKey{static_cast<uint8_t>(kRowStart[r] + i)}, false};
    // `E` is found at the same place as `e` and gives the same 12h, now with Shift.
    if (const size_t i = kShiftedRows[r].find(c); i != std::string_view::npos)
      return TypedKey{PcKey{static_cast<uint8_t>(kRowStart[r] + i)}, true};
  }
  return std::nullopt;
}

}  // namespace

// Expects n from 1 to 12 and does not check it. F10 is 3Bh + 9 = 44h; F11 and F12 lie outside that
// run.
PcKey FunctionKey(int n) {
  if (n == 11) return keys::kF11;
  if (n == 12) return keys::kF12;
  return PcKey{static_cast<uint8_t>(keys::kF1.make + n - 1)};
}

std::optional<PcKey> KeyByName(std::string_view name) {
  for (const NamedKey& k : kNamed)
    if (k.name == name) return k.key;
  if (name.size() >= 2 && name[0] == 'F' && name.find_first_not_of("0123456789", 1) == std::string_view::npos &&
      name[1] != '0') {
    const int n = std::stoi(std::string(name.substr(1)));
    if (n >= 1 && n <= 12) return FunctionKey(n);
    return std::nullopt;
  }
  if (name.size() != 1) return std::nullopt;
  const char c = name[0];
  // Letters by their capital, everything else by the unshifted character.
  if (std::islower(static_cast<unsigned char>(c))) return std::nullopt;
  // `A` is looked up as `a`, since capitals are in the shifted rows and would be refused below.
  const char unshifted = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto typed = TypingKey(unshifted);
  // Refuses `!` or `:` as names: a name stands for a key, not for a key with Shift.
  if (!typed || typed->shifted) return std::nullopt;
  return typed->key;
}

std::optional<TypedKey> KeyForCharacter(char c) {
  // Space is in none of the rows, so it is handled here. Tab and newline have no entry and give
  // nullopt.
  if (c == ' ') return TypedKey{keys::kSpace, false};
  return TypingKey(c);
}

void AppendMake(std::vector<uint8_t>& out, PcKey key) {
  if (key.extended) out.push_back(0xE0);
  out.push_back(key.make);
}

// The prefix is the same as for the make code and only the code byte gets the high bit: Up ends
// with E0h C8h, A with 9Eh.
void AppendBreak(std::vector<uint8_t>& out, PcKey key) {
  if (key.extended) out.push_back(0xE0);
  out.push_back(static_cast<uint8_t>(key.make | 0x80));
}

}  // namespace quirn::host
