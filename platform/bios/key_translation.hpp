#pragma once
// The BIOS key tables: what word (scan code high, character low) a key puts into the keyboard
// buffer with Alt, Ctrl, Shift or nothing held, as the PC BIOS of the 101-key keyboard gives it.
#include <cstdint>

namespace quirn::bios {

// The words of one key; 0 where the combination puts nothing into the buffer.
struct KeyWords {
  uint16_t normal = 0;
  uint16_t shift = 0;
  uint16_t ctrl = 0;
  uint16_t alt = 0;
};

// `code` is the make code without its E0h prefix; `extended` for the grey keys.
KeyWords KeyTable(uint8_t code, bool extended);

bool IsLetterKey(uint8_t code);
// The keypad keys that Num Lock turns into digits (7 8 9 4 5 6 1 2 3 0 .).
bool IsKeypadNumberKey(uint8_t code);
// The digit of a keypad key for Alt+keypad entry, -1 for none.
int KeypadDigit(uint8_t code);

// Words that only the extended functions (INT 16h 10h-12h) return; 00h-02h skip them.
bool IsExtendedOnly(uint16_t word);
// The word as the standard functions return it: grey keys without their E0h marker.
uint16_t StandardForm(uint16_t word);

}  // namespace quirn::bios
