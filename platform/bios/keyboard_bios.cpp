/*
 * Plays the keyboard part of the PC BIOS on the virtual machine: INT 9 turns scan codes into key
 * words in a ring buffer, and INT 16h hands them out. KeyboardInterrupt reads a code,
 * ProcessScanCode updates the shift state or has TranslateAndStore look up a word, PutKey appends
 * it at the tail, and KeyboardService takes it from the head. The state lies in the BIOS data
 * area, where programs can read and change it too. InstallKeyboardBios has to run first, because
 * it sets the buffer bounds that the ring relies on.
 */
#include "platform/bios/keyboard_bios.hpp"

#include <cstdint>

#include "platform/bios/bios_data_area.hpp"
#include "platform/bios/bell.hpp"
#include "platform/bios/key_translation.hpp"
#include "platform/machine.hpp"
#include "platform/hardware/input/keyboard_controller.hpp"

namespace quirn::bios {

namespace {

// 0040:0017
constexpr uint8_t kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08;
// Bits 4 to 6 have the order of lamp bits 0 to 2, so UpdateLamps gets the lamp mask with one
// shift.
constexpr uint8_t kScrollActive = 0x10, kNumActive = 0x20, kCapsActive = 0x40, kInsertActive = 0x80;
// 0040:0018
constexpr uint8_t kLeftCtrlHeld = 0x01, kLeftAltHeld = 0x02, kSysReqHeld = 0x04;
constexpr uint8_t kScrollHeld = 0x10, kNumHeld = 0x20, kCapsHeld = 0x40, kInsertHeld = 0x80;
// 0040:0096
constexpr uint8_t kLastE1 = 0x01, kLastE0 = 0x02, kRightCtrlHeld = 0x04, kRightAltHeld = 0x08;
constexpr uint8_t kEnhancedKeyboard = 0x10;
// 0040:0097
constexpr uint8_t kAckReceived = 0x10, kResendReceived = 0x20, kLampUpdate = 0x40;

// The character code typed so far with Alt+keypad; 0 means that no entry is pending, so code 0
// cannot be typed this way.
constexpr uint16_t kAltKeypadValue = 0x19;
constexpr uint16_t kBreakFlag = 0x71;
constexpr uint16_t kEnterWord = 0x1C0D;

// With the buffer full the key is lost and only the short beep tells of it.
void StoreKey(Machine& m, uint16_t word) {
  if (!PutKey(m, word)) SoundBell(m, kShortBellMicros);
}

uint8_t Get(Machine& m, uint16_t off) { return m.memory.Read8(bda::At(off)); }
void Put(Machine& m, uint16_t off, uint8_t v) { m.memory.Write8(bda::At(off), v); }
void Change(Machine& m, uint16_t off, uint8_t bits, bool on) {
  const uint8_t v = Get(m, off);
  Put(m, off, static_cast<uint8_t>(on ? v | bits : v & ~bits));
}

// Slots are two bytes: after 3Ch comes 3Eh, the limit, so the result wraps to 1Eh. The bounds are
// read anew each time, so a program may move the buffer within segment 0040h.
uint16_t Next(Machine& m, uint16_t slot) {
  slot = static_cast<uint16_t>(slot + 2);
  return slot >= m.memory.Read16(bda::At(bda::kKeyboardBufferLimit)) ? m.memory.Read16(bda::At(bda::kKeyboardBufferStart))
                                                                    : slot;
}

// Ctrl and Alt of 0040:0017 stand for either key of the pair.
void RecomputeCtrlAlt(Machine& m) {
  const uint8_t held = Get(m, bda::kShiftStateHeld), f3 = Get(m, bda::kKeyboardFlags3);
  Change(m, bda::kShiftState, kCtrl, (held & kLeftCtrlHeld) || (f3 & kRightCtrlHeld));
  Change(m, bda::kShiftState, kAlt, (held & kLeftAltHeld) || (f3 & kRightAltHeld));
}

// `active` is a bit of 0040:0017, `held` one of 0040:0018. Release clears only the second, so the
// toggled state outlasts the key press.
void LockKey(Machine& m, bool make, uint8_t active, uint8_t held) {
  if (!make) {
    Change(m, bda::kShiftStateHeld, held, false);
    return;
  }
  if (Get(m, bda::kShiftStateHeld) & held) return;  // typematic repeat of a held lock key
  Change(m, bda::kShiftStateHeld, held, true);
  Put(m, bda::kShiftState, Get(m, bda::kShiftState) ^ active);
  UpdateLamps(m);
}

void CtrlBreak(Machine& m) {
  // Head moved to tail empties the buffer: keys typed before the break are dropped.
  m.memory.Write16(bda::At(bda::kKeyboardHead), m.memory.Read16(bda::At(bda::kKeyboardTail)));
  Change(m, kBreakFlag, 0x80, true);
  Registers r;
  m.Interrupt(0x1B, r);
  StoreKey(m, 0x0000);
}

void TranslateAndStore(Machine& m, uint8_t key, bool extended) {
  const uint8_t flags = Get(m, bda::kShiftState);
  const bool alt = flags & kAlt, ctrl = flags & kCtrl, shift = flags & (kLeftShift | kRightShift);
  if (alt && !extended && KeypadDigit(key) >= 0) {  // Alt+keypad: the character code in decimal
    // The cast keeps the value modulo 256: 1, 6, 5 gives 165, while 3, 0, 0 gives 300 - 256 = 44.
    Put(m, kAltKeypadValue, static_cast<uint8_t>(Get(m, kAltKeypadValue) * 10 + KeypadDigit(key)));
    return;
  }
  // Any other key with Alt starts the decimal entry afresh.
  if (alt) Put(m, kAltKeypadValue, 0);
  const KeyWords w = KeyTable(key, extended);
  uint16_t word;
  // Alt outranks Ctrl, and Ctrl outranks Shift. Shift and Caps Lock cancel each other on letters,
  // as Shift and Num Lock do on the keypad.
  if (alt)
    word = w.alt;
  else if (ctrl)
    word = w.ctrl;
  else if (!extended && IsLetterKey(key))
    word = (shift != ((flags & kCapsActive) != 0)) ? w.shift : w.normal;
  else if (!extended && IsKeypadNumberKey(key))
    word = (shift != ((flags & kNumActive) != 0)) ? w.shift : w.normal;
  else
    word = shift ? w.shift : w.normal;
  if (word != 0) StoreKey(m, word);
}

// The word at the head that the function may return, dropping what it cannot; -1 when none.
int Peek(Machine& m, bool extended) {
  for (;;) {
    const uint16_t head = m.memory.Read16(bda::At(bda::kKeyboardHead));
    if (head == m.memory.Read16(bda::At(bda::kKeyboardTail))) return -1;
    const uint16_t word = m.memory.Read16(bda::At(head));
    if (extended) return word;
    if (!IsExtendedOnly(word)) return StandardForm(word);
    // The word is dropped for good, even when function 01h only asks; left in place it would block
    // the keys behind it.
    m.memory.Write16(bda::At(bda::kKeyboardHead), Next(m, head));
  }
}

// Call only after Peek found a key: on an empty buffer the head would pass the tail and old slots
// would count as keys.
void RemoveHeadKey(Machine& m) {
  const uint16_t head = m.memory.Read16(bda::At(bda::kKeyboardHead));
  m.memory.Write16(bda::At(bda::kKeyboardHead), Next(m, head));
}

// A key can still come: one on its way through the keyboard or its controller, a held key's
// repeat, or the host's input.
bool KeyCanArrive(Machine& m) {
  return m.keyboard.HasCode() || m.keyboard_controller.HasWork() || m.keyboard.NextRepeat() != UINT64_MAX ||
         m.InputCanArrive();
}

void KeyboardInterrupt(Machine& m, Registers&) {
  ProcessScanCode(m, m.In(0x60));
  // End of interrupt: without it the interrupt controller would hold back further keyboard
  // interrupts.
  m.Out(0x20, 0x20);
}

}  // namespace

void InstallKeyboardBios(Machine& m) {
  m.memory.Write16(bda::At(bda::kKeyboardHead), bda::kKeyboardBuffer);
  m.memory.Write16(bda::At(bda::kKeyboardTail), bda::kKeyboardBuffer);
  m.memory.Write16(bda::At(bda::kKeyboardBufferStart), bda::kKeyboardBuffer);
  m.memory.Write16(bda::At(bda::kKeyboardBufferLimit), bda::kKeyboardBufferEnd);
  Put(m, bda::kShiftState, 0);
  Put(m, bda::kShiftStateHeld, 0);
  Put(m, bda::kKeyboardFlags3, kEnhancedKeyboard);
  Put(m, bda::kKeyboardLamps, 0);
  m.memory.SetVector(0x09, m.callbacks.Register(KeyboardInterrupt));
  m.memory.SetVector(0x16, m.callbacks.Register(KeyboardService));
  // CtrlBreak raises INT 1Bh whether or not a program has hooked it, so the vector gets an entry
  // here.
  m.memory.SetVector(0x1B, m.callbacks.Register(nullptr));
}

bool PutKey(Machine& m, uint16_t word) {
  const uint16_t tail = m.memory.Read16(bda::At(bda::kKeyboardTail));
  const uint16_t next = Next(m, tail);
  // One slot stays free, because head equal to tail means empty: 16 slots hold 15 keys. A refused
  // key changes nothing.
  if (next == m.memory.Read16(bda::At(bda::kKeyboardHead))) return false;
  m.memory.Write16(bda::At(tail), word);
  m.memory.Write16(bda::At(bda::kKeyboardTail), next);
  return true;
}

// Takes one byte per call, so a prefix is remembered in 0040:0096 until the code that it belongs
// to arrives.
void ProcessScanCode(Machine& m, uint8_t code) {
  switch (code) {
    case 0xFA:
      Change(m, bda::kKeyboardLamps, kAckReceived, true);
      return;
    case 0xFE:
      Change(m, bda::kKeyboardLamps, kResendReceived, true);
      return;
    case 0xE0:
    case 0xE1:
      Change(m, bda::kKeyboardFlags3, kLastE0 | kLastE1, false);
      Change(m, bda::kKeyboardFlags3, code == 0xE0 ? kLastE0 : kLastE1, true);
      return;
    case 0x00:
    case 0xFF:  // keyboard overrun
      return;
    default:
      break;
  }
  const bool extended = Get(m, bda::kKeyboardFlags3) & kLastE0;
  // 1D and 9D keep the flag, 45 and C5 clear it; so both bytes after each E1 are swallowed.
  if (Get(m, bda::kKeyboardFlags3) & kLastE1) {
    // Pause is E1 1D 45 (E1 9D C5): its codes are no Ctrl and no Num Lock. The BIOS's wait
    // for the next key while paused is not kept: a program would hang without a key to come.
    if ((code & 0x7F) != 0x1D) Change(m, bda::kKeyboardFlags3, kLastE1, false);
    return;
  }
  Change(m, bda::kKeyboardFlags3, kLastE0 | kLastE1, false);
  const bool make = (code & 0x80) == 0;
  const auto key = static_cast<uint8_t>(code & 0x7F);

  switch (key) {
    case 0x2A:
    case 0x36:
      if (extended) return;  // the keyboard's fake shifts around the grey keys
      Change(m, bda::kShiftState, key == 0x2A ? kLeftShift : kRightShift, make);
      return;
    case 0x1D:
      if (extended)
        Change(m, bda::kKeyboardFlags3, kRightCtrlHeld, make);
      else
        Change(m, bda::kShiftStateHeld, kLeftCtrlHeld, make);
      RecomputeCtrlAlt(m);
      return;
    case 0x38:
      if (extended)
        Change(m, bda::kKeyboardFlags3, kRightAltHeld, make);
      else
        Change(m, bda::kShiftStateHeld, kLeftAltHeld, make);
      RecomputeCtrlAlt(m);
      // The entry ends when neither Alt key is down any more: 165 is stored as 00A5h, with scan
      // code 0. RecomputeCtrlAlt must have run before this test.
      if (!make && !(Get(m, bda::kShiftState) & kAlt) && Get(m, kAltKeypadValue) != 0) {
        StoreKey(m, Get(m, kAltKeypadValue));
        Put(m, kAltKeypadValue, 0);
      }
      return;
    case 0x3A:
      LockKey(m, make, kCapsActive, kCapsHeld);
      return;
    case 0x45:
      LockKey(m, make, kNumActive, kNumHeld);
      return;
    case 0x46:
      // Tested before LockKey, so that Ctrl+Break does not toggle Scroll Lock as well.
      if (make && (Get(m, bda::kShiftState) & kCtrl)) {
        CtrlBreak(m);
        return;
      }
      LockKey(m, make, kScrollActive, kScrollHeld);
      return;
    case 0x54:  // SysRq (Alt+PrintScreen)
      Change(m, bda::kShiftStateHeld, kSysReqHeld, make);
      return;
    default:
      break;
  }
  if (!make) {
    if (key == 0x52) Change(m, bda::kShiftStateHeld, kInsertHeld, false);
    return;
  }
  if (key == 0x52) {
    const uint8_t flags = Get(m, bda::kShiftState);
    // Keypad Ins means the digit 0 when exactly one of Shift and Num Lock is on; the grey Ins is
    // never a digit.
    const bool digit = !extended && (((flags & (kLeftShift | kRightShift)) != 0) != ((flags & kNumActive) != 0));
    if (!(flags & kAlt) && !digit) {
      // A held Ins neither toggles again nor repeats its key, as a lock key does not.
      if (Get(m, bda::kShiftStateHeld) & kInsertHeld) return;
      Change(m, bda::kShiftStateHeld, kInsertHeld, true);
      Put(m, bda::kShiftState, flags ^ kInsertActive);
    }
  }
  TranslateAndStore(m, key, extended);
}

bool SendKeyboardCommand(Machine& m, uint8_t byte) {
  constexpr int kPolls = 1000;
  const bool enabled = m.InterruptsEnabled();
  // With interrupts on, a code waiting in the output buffer is taken by INT 9 first.
  for (int i = 0; i < kPolls && (m.In(0x64) & 0x01) && enabled; ++i) {
  }
  // With interrupts off the answer waits in port 60h for the loop below; otherwise INT 9 would
  // take it.
  m.Cli();
  Change(m, bda::kKeyboardLamps, kAckReceived | kResendReceived, false);
  m.Out(0x60, byte);
  bool acknowledged = false;
  for (int i = 0; i < kPolls; ++i) {
    // The poll count bounds the wait, so a keyboard that does not answer gives false instead of a
    // hang.
    if (!(m.In(0x64) & 0x01)) continue;
    const uint8_t answer = m.In(0x60);
    if (answer == 0xFA || answer == 0xFE) {
      acknowledged = answer == 0xFA;
      break;
    }
    ProcessScanCode(m, answer);  // a key that was waiting before the command
  }
  if (enabled) m.Sti();
  return acknowledged;
}

void UpdateLamps(Machine& m) {
  const uint8_t wanted = (Get(m, bda::kShiftState) >> 4) & 0x07;
  const uint8_t status = Get(m, bda::kKeyboardLamps);
  // kLampUpdate stops re-entry: a lock key that SendKeyboardCommand passes to ProcessScanCode
  // leads back here through LockKey.
  if ((status & 0x07) == wanted || (status & kLampUpdate)) return;
  Change(m, bda::kKeyboardLamps, kLampUpdate, true);
  if (SendKeyboardCommand(m, 0xED)) SendKeyboardCommand(m, wanted);
  // Recorded even without an acknowledgement, so that a silent keyboard is not asked again on each
  // call. The byte is read anew because the commands changed its answer flags.
  Put(m, bda::kKeyboardLamps, static_cast<uint8_t>((Get(m, bda::kKeyboardLamps) & ~(0x07 | kLampUpdate)) | wanted));
}

void KeyboardService(Machine& m, Registers& r) {
  // Catches lock states that a program changed directly in 0040:0017.
  UpdateLamps(m);
  const uint8_t function = r.ah();
  const bool extended = function >= 0x10;
  switch (function) {
    case 0x00:
    case 0x10: {
      // Waits with interrupts on, as the BIOS does; the caller's flag comes back with IRET.
      const bool enabled = m.InterruptsEnabled();
      m.Sti();
      int word;
      while ((word = Peek(m, extended)) < 0 && KeyCanArrive(m)) m.WaitForInterrupt();
      if (word < 0) {
        // Nothing can ever press a key: the run goes on as after Enter instead of hanging.
        m.HostNote("no keyboard: Enter assumed");
        word = kEnterWord;
      } else {
        RemoveHeadKey(m);
      }
      if (!enabled) m.Cli();
      r.ax = static_cast<uint16_t>(word);
      break;
    }
    case 0x01:
    case 0x11: {
      const int word = Peek(m, extended);
      // Zero set means no key, and AX then stays as it was. A key found remains in the buffer.
      r.zero = word < 0;
      if (word >= 0) r.ax = static_cast<uint16_t>(word);
      break;
    }
    case 0x02:
      r.set_al(Get(m, bda::kShiftState));
      break;
    case 0x12: {
      const uint8_t held = Get(m, bda::kShiftStateHeld), f3 = Get(m, bda::kKeyboardFlags3);
      // The Ins bit is left out because bit 7 of the answer means SysRq, and the SysRq bit because
      // bit 2 means right Ctrl.
      uint8_t ah = held & (kLeftCtrlHeld | kLeftAltHeld | kScrollHeld | kNumHeld | kCapsHeld);
      if (f3 & kRightCtrlHeld) ah |= 0x04;
      if (f3 & kRightAltHeld) ah |= 0x08;
      if (held & kSysReqHeld) ah |= 0x80;
      r.set_ah(ah);
      r.set_al(Get(m, bda::kShiftState));
      break;
    }
    case 0x03:
      // The delay in BH moves to bits 5-6, beside the rate in BL: BX 010Bh sends 2Bh.
      if (r.al() == 0x05 && SendKeyboardCommand(m, 0xF3))
        SendKeyboardCommand(m, static_cast<uint8_t>(((r.bx >> 3) & 0x60) | (r.bx & 0x1F)));
      break;
    case 0x05:
      // PutKey rather than StoreKey: a full buffer is reported in AL, without a beep.
      r.set_al(PutKey(m, r.cx) ? 0 : 1);
      break;
    default:
      break;
  }
}

}  // namespace quirn::bios
