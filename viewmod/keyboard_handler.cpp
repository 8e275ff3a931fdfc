#include "viewmod/keyboard_handler.hpp"

#include "platform/bios/bios_data_area.hpp"
#include "viewmod/pc.hpp"
#include "viewmod/service_calls.hpp"

namespace quirn::viewmod {

namespace {

constexpr uint8_t kKeyboardIrq = 9;
constexpr uint16_t kKeyboardData = 0x60;
constexpr uint16_t kKeyboardStatus = 0x64;
constexpr uint16_t kPicCommand = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint8_t kPrefixE0 = 0xE0, kPrefixE1 = 0xE1;
// The keyboard's answers to the lamp command come through the same port and interrupt.
constexpr uint8_t kAcknowledge = 0xFA, kResend = 0xFE;
constexpr uint8_t kSetLamps = 0xED;
constexpr int kLampAnswerWait = 20000;

// Bits of the BIOS shift-state word at 0040:0017 (low byte 17h, high byte 18h).
constexpr uint16_t kRightShiftBit = 0x0001, kLeftShiftBit = 0x0002, kCtrlBit = 0x0004, kAltBit = 0x0008,
                   kLockBits = 0x00F0, kLeftCtrlBit = 0x0100, kLeftAltBit = 0x0200, kRightAltBit = 0x0400,
                   kPauseBit = 0x0800, kScrollHeldBit = 0x1000, kNumHeldBit = 0x2000, kCapsHeldBit = 0x4000,
                   kInsertHeldBit = 0x8000;

uint16_t ShiftState(Machine& m) { return pc::Read16(m, bda::At(bda::kShiftState)); }
void SetShiftState(Machine& m, uint16_t v) { pc::Write16(m, bda::At(bda::kShiftState), v); }

// The shift-state bits a make or break of `key` touches (fake shifts are filtered before).
uint16_t ShiftBits(uint8_t key, bool e0) {
  switch (key) {
    case kScanRShift: return kRightShiftBit;
    case kScanLShift: return kLeftShiftBit;
    case kScanCtrl: return e0 ? kCtrlBit : kCtrlBit | kLeftCtrlBit;
    case kScanAlt: return e0 ? kAltBit | kRightAltBit : kAltBit | kLeftAltBit;
    default: return 0;
  }
}

bool BiosBufferFull(Machine& m) {
  const uint16_t head = pc::Read16(m, bda::At(bda::kKeyboardHead));
  uint16_t next = static_cast<uint16_t>(pc::Read16(m, bda::At(bda::kKeyboardTail)) + 2);
  if (next >= bda::kKeyboardBufferEnd) next = bda::kKeyboardBuffer;
  return next == head;
}

void Preset(ViewerState& s, uint8_t key, uint8_t entry) {
  if (s.keys.table[key] == 0) ++s.keys.keys_down;
  s.keys.table[key] = entry;
}

}  // namespace

void TakeKey(ViewerState& s, uint8_t code) {
  uint8_t& entry = s.keys.table[code & 0x7F];
  if (entry == 0) return;
  entry = 0;
  if (s.keys.keys_down > 0) --s.keys.keys_down;
  s.keys.key_is_down = s.keys.keys_down > 0;
}

void KeyboardInterrupt(Machine& m, ViewerState& s) {
  KeyState& k = s.keys;
  const bool chain = s.settings.CallOldKbHandler != 0;
  if (chain && BiosBufferFull(m)) EmptyKeyboardBuffer(m);
  const uint8_t code = pc::In(m, kKeyboardData);
  if (chain) {
    Registers r;
    pc::Sti(m);
    pc::CallHandler(m, k.old_vector, r);
  } else {
    pc::Out(m, kPicCommand, kEndOfInterrupt);
  }
  k.event = true;

  if (code == kAcknowledge || code == kResend) {
    // No key: kept out of the last two codes, so that a held Scroll Lock's repeats, which
    // follow the answers to its own lamp command, are still seen as repeats.
  } else if (code == kPrefixE0 || code == kPrefixE1) {
    (code == kPrefixE0 ? k.prefix_e0 : k.prefix_e1) = true;
  } else {
    const uint8_t key = code & 0x7F;
    const bool make = (code & 0x80) == 0;
    // Grey keys send a fake shift around themselves; it says nothing about the Shift keys.
    const bool fake_shift = k.prefix_e0 && (key == kScanLShift || key == kScanRShift);
    if (!fake_shift) {
      k.code_before_last = k.last_code;
      k.last_code = code;
      const uint16_t bits = ShiftBits(key, k.prefix_e0);
      uint8_t& entry = k.table[key];
      if (make) {
        SetShiftState(m, ShiftState(m) | bits);
        if (entry == 0) {
          entry = static_cast<uint8_t>(1 | (k.prefix_e0 ? 2 : 0) | (k.prefix_e1 ? 4 : 0));
          ++k.keys_down;
          ++k.make_events;
        }
      } else {
        SetShiftState(m, static_cast<uint16_t>(ShiftState(m) & ~bits));
        if (entry != 0) {
          entry = 0;
          if (k.keys_down > 0) --k.keys_down;
        }
      }
      k.key_is_down = k.keys_down > 0;
    }
    k.prefix_e0 = k.prefix_e1 = false;
  }
  // Once: the keys are still held while the end procedure runs, and a repeat must not end it.
  if (!s.ending.emergency && k.table[kScanCtrl] && k.table[kScanAlt] && k.table[kScanEsc]) {
    s.ending.emergency = true;
    Bell(m);
    pc::Halt(m, 0);
  }
}

void InstallKeyboardHandler(Machine& m, ViewerState& s) {
  KeyState& k = s.keys;
  k.table.fill(0);
  k.keys_down = 0;
  k.saved_shift_state = ShiftState(m);
  const uint16_t st = k.saved_shift_state;
  if (st & kRightShiftBit) Preset(s, kScanRShift, 1);
  if (st & kLeftShiftBit) Preset(s, kScanLShift, 1);
  if (st & kCtrlBit) Preset(s, kScanCtrl, (st & kLeftCtrlBit) ? 1 : 3);
  if (st & kAltBit) Preset(s, kScanAlt, (st & kLeftAltBit) ? 1 : 3);
  if (st & kScrollHeldBit) Preset(s, kScanScrollLock, 1);
  if (st & kNumHeldBit) Preset(s, kScanNumLock, 1);
  if (st & kCapsHeldBit) Preset(s, kScanCapsLock, 1);
  if (st & kInsertHeldBit) Preset(s, kScanInsert, 1);
  if (st & kPauseBit) {
    Preset(s, kScanCtrl, 1);
    Preset(s, kScanNumLock, 1);
  }
  k.key_is_down = k.keys_down > 0;
  k.old_vector = pc::Vector(m, kKeyboardIrq);
  const FarPtr routine = pc::RoutineEntry(
      m, pc::EntryKind::kKeyboardInterrupt,
      [](Machine& mm, void* state, Registers&) { KeyboardInterrupt(mm, *static_cast<ViewerState*>(state)); }, &s);
  pc::SetVector(m, kKeyboardIrq, routine);
  k.installed = true;
}

void RemoveKeyboardHandler(Machine& m, ViewerState& s) {
  KeyState& k = s.keys;
  if (!k.installed) return;
  k.installed = false;
  pc::SetVector(m, kKeyboardIrq, k.old_vector);
  uint16_t state = k.saved_shift_state & kLockBits;
  if (Held(s, kScanRShift)) state |= kRightShiftBit;
  if (Held(s, kScanLShift)) state |= kLeftShiftBit;
  if (Held(s, kScanCtrl)) state |= ShiftBits(kScanCtrl, (k.table[kScanCtrl] & 2) != 0);
  if (Held(s, kScanAlt)) state |= ShiftBits(kScanAlt, (k.table[kScanAlt] & 2) != 0);
  // The BIOS sets the lamps when it sees the lock bits change: change them twice.
  Registers r;
  SetShiftState(m, state ^ kLockBits);
  r.ax = 0x0100;
  pc::Interrupt(m, 0x16, r);
  SetShiftState(m, state);
  r = Registers{};
  r.ax = 0x0100;
  pc::Interrupt(m, 0x16, r);
}

void SetKeyboardLamps(Machine& m, const ViewerState& s) {
  pc::Out(m, kKeyboardData, kSetLamps);
  for (int i = 0; i < kLampAnswerWait; ++i)
    if (pc::In(m, kKeyboardStatus) & 0x01) break;
  pc::Out(m, kKeyboardData, s.settings.ScrollLock ? 0x00 : 0x01);
}

}  // namespace quirn::viewmod
