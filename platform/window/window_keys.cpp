/*
 * Turns an SDL scancode and its direction into the bytes a PC keyboard would send, appended to the
 * caller's vector. Print Screen and Pause are spelled out as literal sequences; other keys are
 * first mapped to a PcKey, from which AppendMake or AppendBreak writes the codes. A key without a
 * mapping leaves the vector as it was. Nothing is remembered between calls, so the caller must
 * report the press and the release separately.
 */
#include "platform/window/window_keys.hpp"

#include <optional>

#include "platform/host/pc_keys.hpp"

namespace quirn::host {

namespace {

// The lookup's result is dereferenced unchecked, so `c` must be a character KeyForCharacter knows.
// KeyOf passes only unshifted characters of the US layout, which stand for a place on the keyboard
// and not for what the host's layout types there.
std::optional<PcKey> Typing(char c) { return KeyForCharacter(c)->key; }

std::optional<PcKey> KeyOf(SDL_Scancode s) {
  // SDL numbers the letters consecutively, so the distance from A picks the character:
  // SDL_SCANCODE_C is 2 past A and gives 'c'.
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return Typing(static_cast<char>('a' + (s - SDL_SCANCODE_A)));
  // SDL puts 0 after 9, not before 1. It needs its own case below, since this sum would turn it
  // into '1' + 9, a colon.
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return Typing(static_cast<char>('1' + (s - SDL_SCANCODE_1)));
  // FunctionKey counts from 1, hence the + 1: F5 is 4 past F1 and asks for key 5.
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return FunctionKey(s - SDL_SCANCODE_F1 + 1);
  switch (s) {
    case SDL_SCANCODE_0: return Typing('0');
    case SDL_SCANCODE_MINUS: return Typing('-');
    case SDL_SCANCODE_EQUALS: return Typing('=');
    case SDL_SCANCODE_LEFTBRACKET: return Typing('[');
    case SDL_SCANCODE_RIGHTBRACKET: return Typing(']');
    // ISO keyboards report their key beside Enter as NONUSHASH; it takes the place of the US
    // backslash and so sends the same code.
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: return Typing('\\');
    case SDL_SCANCODE_SEMICOLON: return Typing(';');
    case SDL_SCANCODE_APOSTROPHE: return Typing('\'');
    case SDL_SCANCODE_GRAVE: return Typing('`');
    case SDL_SCANCODE_COMMA: return Typing(',');
    case SDL_SCANCODE_PERIOD: return Typing('.');
    case SDL_SCANCODE_SLASH: return Typing('/');
    case SDL_SCANCODE_NONUSBACKSLASH: return PcKey{0x56};  // the 102nd key
    case SDL_SCANCODE_ESCAPE: return keys::kEsc;
    case SDL_SCANCODE_BACKSPACE: return keys::kBackspace;
    case SDL_SCANCODE_TAB: return keys::kTab;
    case SDL_SCANCODE_RETURN: return keys::kEnter;
    case SDL_SCANCODE_SPACE: return keys::kSpace;
    case SDL_SCANCODE_LCTRL: return keys::kLCtrl;
    case SDL_SCANCODE_RCTRL: return keys::kRCtrl;
    case SDL_SCANCODE_LSHIFT: return keys::kLShift;
    case SDL_SCANCODE_RSHIFT: return keys::kRShift;
    case SDL_SCANCODE_LALT: return keys::kLAlt;
    case SDL_SCANCODE_RALT: return keys::kRAlt;
    case SDL_SCANCODE_CAPSLOCK: return keys::kCapsLock;
    case SDL_SCANCODE_NUMLOCKCLEAR: return keys::kNumLock;
    case SDL_SCANCODE_SCROLLLOCK: return keys::kScrollLock;
    case SDL_SCANCODE_INSERT: return keys::kIns;
    case SDL_SCANCODE_DELETE: return keys::kDel;
    case SDL_SCANCODE_HOME: return keys::kHome;
    case SDL_SCANCODE_END: return keys::kEnd;
    case SDL_SCANCODE_PAGEUP: return keys::kPgUp;
    case SDL_SCANCODE_PAGEDOWN: return keys::kPgDn;
    case SDL_SCANCODE_UP: return keys::kUp;
    case SDL_SCANCODE_DOWN: return keys::kDown;
    case SDL_SCANCODE_LEFT: return keys::kLeft;
    case SDL_SCANCODE_RIGHT: return keys::kRight;
    case SDL_SCANCODE_KP_DIVIDE: return keys::kKpSlash;
    case SDL_SCANCODE_KP_MULTIPLY: return keys::kKpStar;
    case SDL_SCANCODE_KP_MINUS: return keys::kKpMinus;
    case SDL_SCANCODE_KP_PLUS: return keys::kKpPlus;
    case SDL_SCANCODE_KP_ENTER: return keys::kKpEnter;
    // The keypad digits stay apart from the Home, Up and PgUp cases above, because the PC keyboard
    // sends different codes for the keypad and for the separate cursor keys.
    case SDL_SCANCODE_KP_7: return KeyByName("KP7");
    case SDL_SCANCODE_KP_8: return KeyByName("KP8");
    case SDL_SCANCODE_KP_9: return KeyByName("KP9");
    case SDL_SCANCODE_KP_4: return KeyByName("KP4");
    case SDL_SCANCODE_KP_5: return KeyByName("KP5");
    case SDL_SCANCODE_KP_6: return KeyByName("KP6");
    case SDL_SCANCODE_KP_1: return KeyByName("KP1");
    case SDL_SCANCODE_KP_2: return KeyByName("KP2");
    case SDL_SCANCODE_KP_3: return KeyByName("KP3");
    case SDL_SCANCODE_KP_0: return KeyByName("KP0");
    case SDL_SCANCODE_KP_PERIOD: return KeyByName("KP.");
    default: return std::nullopt;
  }
}

}  // namespace

void AppendWindowKey(SDL_Scancode key, bool down, std::vector<uint8_t>& out) {
  // The two keys that send more than one code: Print Screen as a grey key with a fake shift,
  // Pause as one burst at the press and nothing at the release.
  if (key == SDL_SCANCODE_PRINTSCREEN) {
    // A break code is the make code with bit 7 set, 0x37 becoming 0xB7 and 0x2A becoming 0xAA. The
    // release undoes the press in reverse order, so the fake shift encloses the key.
    const uint8_t make[] = {0xE0, 0x2A, 0xE0, 0x37}, brk[] = {0xE0, 0xB7, 0xE0, 0xAA};
    out.insert(out.end(), down ? std::begin(make) : std::begin(brk), down ? std::end(make) : std::end(brk));
    return;
  }
  if (key == SDL_SCANCODE_PAUSE) {
    // The burst already holds its own release: E1 1D 45 is the make and E1 9D C5 the break, the
    // same two codes with bit 7 set.
    const uint8_t make[] = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
    if (down) out.insert(out.end(), std::begin(make), std::end(make));
    return;
  }
  const auto k = KeyOf(key);
  if (!k) return;
  if (down)
    AppendMake(out, *k);
  else
    AppendBreak(out, *k);
}

}  // namespace quirn::host
