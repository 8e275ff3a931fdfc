#pragma once
// The keyboard controller (8042) as the PC/AT uses it.
//
//   60h read   the output buffer: the last byte from the keyboard (it stays readable)
//   60h write  a byte for the keyboard (a command or its argument), or the controller's
//              command byte after command 60h at port 64h
//   64h read   status: bit 0 output buffer full, bit 1 input buffer full (never: bytes are
//              passed on at once), bit 2 system flag, bit 3 last write was to 64h, bit 4
//              keyboard not inhibited
//   64h write  commands: 20h read and 60h write the command byte, AAh self test (55h),
//              ADh disable and AEh enable the keyboard interface
//
// A full output buffer requests IRQ 1 (command byte bit 0). The keyboard's next byte moves in
// only when the buffer has been read and IRQ 1 is no longer in service, so a routine that
// reads port 60h twice, or chains to another that reads it again, sees the same byte.
#include <cstdint>

namespace quirn {

class Keyboard;
class Pic;
class PortBus;

class KeyboardController {
 public:
  static constexpr int kIrq = 1;

  KeyboardController(PortBus& ports, Pic& pic, Keyboard& keyboard);

  // Fills the output buffer from the keyboard when it is free; called at interrupt points.
  void Service();
  // Whether a byte could move into the output buffer at the next Service.
  bool HasWork() const;
  bool OutputFull() const { return full_; }

 private:
  uint8_t ReadData();
  void WriteData(uint8_t v);
  void WriteCommand(uint8_t v);
  void Load(uint8_t byte);

  Pic& pic_;
  Keyboard& keyboard_;
  // The last byte the keyboard sent at power-on is its self-test answer; a program that looks
  // at port 60h before any key sees no key held.
  uint8_t data_ = 0xAA;
  bool full_ = false;
  bool last_write_command_ = false;
  bool expect_command_byte_ = false;
  bool interface_disabled_ = false;
  uint8_t command_byte_ = 0x45;  // IRQ 1 on, system flag, PC scan-code translation
  bool has_own_answer_ = false;  // a byte of the controller itself (20h, AAh) waits
  uint8_t own_answer_ = 0;
};

}  // namespace quirn
