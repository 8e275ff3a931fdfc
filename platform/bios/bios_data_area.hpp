#pragma once
// The BIOS data area at segment 0040h: the fields the BIOS keeps current and programs read.
#include <cstdint>

#include "platform/far_ptr.hpp"

namespace quirn::bda {

constexpr uint16_t kSegment = 0x0040;
constexpr FarPtr At(uint16_t offset) { return FarPtr{kSegment, offset}; }

// Keyboard
constexpr uint16_t kShiftState = 0x17;       // byte: RShift, LShift, Ctrl, Alt, Scroll, Num, Caps, Ins active
constexpr uint16_t kShiftStateHeld = 0x18;   // byte: keys held (LCtrl, LAlt, SysRq, pause, Scroll, Num, Caps, Ins)
constexpr uint16_t kKeyboardHead = 0x1A;     // word: offset (from 0040h) of the next key to read
constexpr uint16_t kKeyboardTail = 0x1C;     // word: offset of the next free slot
constexpr uint16_t kKeyboardBuffer = 0x1E;   // 16 words up to 003Dh
constexpr uint16_t kKeyboardBufferEnd = 0x3E;
constexpr uint16_t kKeyboardFlags3 = 0x96;   // byte: E0h/E1h prefix seen, 101-key keyboard present
constexpr uint16_t kKeyboardLamps = 0x97;    // byte: lamps (bits 0-2), transmit flags
constexpr uint16_t kKeyboardBufferStart = 0x80;  // word: buffer start offset
constexpr uint16_t kKeyboardBufferLimit = 0x82;  // word: buffer end offset

// Video
constexpr uint16_t kVideoMode = 0x49;        // byte
constexpr uint16_t kColumns = 0x4A;          // word
constexpr uint16_t kPageSize = 0x4C;         // word: bytes of one page
constexpr uint16_t kPageOffset = 0x4E;       // word: start of the active page in the buffer
constexpr uint16_t kCursorPositions = 0x50;  // 8 words: column low, row high, one per page
constexpr uint16_t kCursorShape = 0x60;      // word: end line low, start line high
constexpr uint16_t kActivePage = 0x62;       // byte
constexpr uint16_t kCrtcPort = 0x63;         // word: 3D4h colour, 3B4h mono
constexpr uint16_t kModeSelect = 0x65;       // byte: the CGA mode select value (bit 5: blink)
constexpr uint16_t kPaletteSelect = 0x66;    // byte: the CGA palette value
constexpr uint16_t kRowsMinusOne = 0x84;     // byte
constexpr uint16_t kCharacterHeight = 0x85;  // word: scan lines per character
constexpr uint16_t kVideoOptions = 0x87;     // byte: bit 0 set: no cursor emulation; bits 5-6 memory
constexpr uint16_t kVideoSwitches = 0x88;    // byte: feature and switch settings
constexpr uint16_t kVgaFlags = 0x89;         // byte: bit 0 VGA active, bit 4 400 lines, bit 7 200 lines
constexpr uint16_t kDisplayCombination = 0x8A;  // byte: index of the display combination

// Timer
constexpr uint16_t kTimerTicks = 0x6C;       // dword: ticks since midnight, 18.2065 per second
constexpr uint16_t kMidnightFlag = 0x70;     // byte: set when the count passes midnight

}  // namespace quirn::bda
