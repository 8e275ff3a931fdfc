#pragma once
// The BIOS keyboard: the IRQ 1 routine (INT 9) and the keyboard service (INT 16h), both working
// on the BIOS data area as the PC BIOS does, so programs may read or change those fields.
//
// INT 9 reads the code from port 60h, keeps the shift states (0040:0017/0018/0096) and the
// lock lamps, puts the key's word (scan code high, character low) at the buffer's tail
// (0040:001C; the buffer runs from 0040:001E to 003Dh, one slot always free; a full buffer
// beeps and drops the key), and ends with EOI to port 20h. A program's own INT 9 may chain to
// it: it then reads port 60h again and gets the same byte.
//
// INT 16h: AH=00h/10h wait for a key and take it (AX = the word; when no key can ever come,
// Enter, 1C0Dh, with a note on standard error); 01h/11h peek: ZF set when
// there is none, else ZF clear and AX the word, left in the buffer; 02h AL = shift flags;
// 12h also AH = the held keys (bit 0 LCtrl, 1 LAlt, 2 RCtrl, 3 RAlt, 4 Scroll, 5 Num, 6 Caps,
// 7 SysRq); 03h with AL=05h sets the typematic delay (BH, 250 ms steps) and rate (BL);
// 05h CX into the buffer (AL 0, or 1 when full). The 00h-02h functions skip the keys
// only a 101-key keyboard has and strip the E0h mark of the grey keys. Every call sets the
// lamps again when the lock bits of 0040:0017 no longer match them.
#include <cstdint>

namespace quirn {
class Machine;
struct Registers;
}  // namespace quirn

namespace quirn::bios {

// Points INT 9, INT 16h and INT 1Bh at the BIOS routines and sets up the keyboard fields.
void InstallKeyboardBios(Machine& m);

// What the BIOS INT 9 routine does with one byte from the keyboard (without reading the port
// or sending EOI).
void ProcessScanCode(Machine& m, uint8_t code);
// Appends a word at the buffer's tail; false when the buffer is full.
bool PutKey(Machine& m, uint16_t word);
// Sends a command byte to the keyboard and waits for its acknowledgement (FAh).
bool SendKeyboardCommand(Machine& m, uint8_t byte);
// Sets the lamps from the lock bits of 0040:0017 when they differ from 0040:0097.
void UpdateLamps(Machine& m);

void KeyboardService(Machine& m, Registers& r);

}  // namespace quirn::bios
