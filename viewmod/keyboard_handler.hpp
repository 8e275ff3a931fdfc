#pragma once
// The viewer's own keyboard interrupt routine: it keeps a table of the keys held, by scan code,
// so that held keys can scroll; the BIOS routine is called only when CallOldKbHandler says so.
#include <cstdint>

#include "viewmod/viewer_state.hpp"

namespace quirn {
class Machine;
}

namespace quirn::viewmod {

inline constexpr uint8_t kScanEsc = 0x01, kScanCtrl = 0x1D, kScanLShift = 0x2A, kScanRShift = 0x36,
                         kScanAlt = 0x38, kScanCapsLock = 0x3A, kScanNumLock = 0x45, kScanScrollLock = 0x46,
                         kScanInsert = 0x52;

// Clears the table, keeps the BIOS shift state, presets the keys the BIOS shows as held and
// points interrupt 9 at the routine.
void InstallKeyboardHandler(Machine& m, ViewerState& s);
// Gives interrupt 9 its previous routine back and rebuilds the BIOS shift state so that the
// BIOS sets the lamps again. Does nothing when the routine is not installed.
void RemoveKeyboardHandler(Machine& m, ViewerState& s);
// The routine itself: one code from the keyboard controller.
void KeyboardInterrupt(Machine& m, ViewerState& s);
// Sends the lamp byte: the Scroll Lock lamp is lit while ScrollLock is clear.
void SetKeyboardLamps(Machine& m, const ViewerState& s);

// What the main loop reads of the table.
inline bool Held(const ViewerState& s, uint8_t code) { return s.keys.table[code & 0x7F] != 0; }
inline bool ShiftHeld(const ViewerState& s) { return Held(s, kScanLShift) || Held(s, kScanRShift); }
inline bool CtrlHeld(const ViewerState& s) { return Held(s, kScanCtrl); }
inline bool AltHeld(const ViewerState& s) { return Held(s, kScanAlt); }
// Taking a key clears its entry, so that only the keyboard's repeat sets it again.
void TakeKey(ViewerState& s, uint8_t code);

}  // namespace quirn::viewmod
