#pragma once
// The keys of the 101-key PC keyboard by their Set-1 make codes, shared by every source of host
// keys (window, terminal, input script) so that all of them send what the keyboard would.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quirn::host {

// A key by its make code; the grey keys (the separate cursor block, right Ctrl and Alt,
// keypad Enter and /) send E0h before it. The break code is make | 80h.
struct PcKey {
  uint8_t make = 0;
  bool extended = false;
  friend bool operator==(const PcKey&, const PcKey&) = default;
};

namespace keys {
inline constexpr PcKey kEsc{0x01}, kBackspace{0x0E}, kTab{0x0F}, kEnter{0x1C}, kSpace{0x39};
inline constexpr PcKey kLCtrl{0x1D}, kLShift{0x2A}, kRShift{0x36}, kLAlt{0x38};
inline constexpr PcKey kRCtrl{0x1D, true}, kRAlt{0x38, true};
inline constexpr PcKey kCapsLock{0x3A}, kNumLock{0x45}, kScrollLock{0x46};
inline constexpr PcKey kF1{0x3B}, kF11{0x57}, kF12{0x58};  // F1..F10 are 3Bh..44h
inline constexpr PcKey kHome{0x47, true}, kUp{0x48, true}, kPgUp{0x49, true}, kLeft{0x4B, true};
inline constexpr PcKey kRight{0x4D, true}, kEnd{0x4F, true}, kDown{0x50, true}, kPgDn{0x51, true};
inline constexpr PcKey kIns{0x52, true}, kDel{0x53, true};
inline constexpr PcKey kKpEnter{0x1C, true}, kKpSlash{0x35, true}, kKpStar{0x37};
inline constexpr PcKey kKpMinus{0x4A}, kKpPlus{0x4E}, kKp5{0x4C};
}  // namespace keys

// F1..F12 by number.
PcKey FunctionKey(int n);

// The key names of input scripts: Esc F1..F12 Enter Space Tab Backspace Up Down Left Right Home
// End PgUp PgDn Ins Del LShift RShift LCtrl RCtrl LAlt RAlt CapsLock NumLock ScrollLock KP0..KP9
// KP. KP+ KP- KP* KP/ KPEnter, A..Z, 0..9 and the punctuation keys by their unshifted character.
std::optional<PcKey> KeyByName(std::string_view name);

// The key that types an ASCII character on the US layout, and whether Shift is held for it.
struct TypedKey {
  PcKey key;
  bool shifted = false;
};
std::optional<TypedKey> KeyForCharacter(char c);

void AppendMake(std::vector<uint8_t>& out, PcKey key);
void AppendBreak(std::vector<uint8_t>& out, PcKey key);

}  // namespace quirn::host
