/*
 * Passes bytes between the keyboard and the program through a one-byte output buffer. Service
 * fills it through Load, a read of port 60h frees it, and until then nothing else moves in. The
 * controller's own answer goes first, then the keyboard's answers, then key codes.
 */
#include "platform/hardware/input/keyboard_controller.hpp"

#include "platform/hardware/input/keyboard.hpp"
#include "platform/hardware/pic.hpp"
#include "platform/ports.hpp"

namespace quirn {

KeyboardController::KeyboardController(PortBus& ports, Pic& pic, Keyboard& keyboard)
    : pic_(pic), keyboard_(keyboard) {
  ports.OnRead(0x60, [this] { return ReadData(); });
  ports.OnWrite(0x60, [this](uint8_t v) { WriteData(v); });
  ports.OnRead(0x64, [this] {
    // With a byte waiting after a command write this gives 01h + 04h + 08h + 10h = 1Dh.
    return static_cast<uint8_t>((full_ ? 0x01 : 0) | 0x04 | (last_write_command_ ? 0x08 : 0) | 0x10);
  });
  ports.OnWrite(0x64, [this](uint8_t v) { WriteCommand(v); });
}

bool KeyboardController::HasWork() const {
  if (full_) return false;
  if (has_own_answer_ || keyboard_.HasAnswer()) return true;
  // Must match the conditions in Service, or work would be reported that Service does not do.
  return !interface_disabled_ && keyboard_.HasCode() && !pic_.InService(kIrq);
}

void KeyboardController::Service() {
  if (full_) return;
  if (has_own_answer_) {
    has_own_answer_ = false;
    Load(own_answer_);
  } else if (keyboard_.HasAnswer()) {
    // Answers to the program's own commands are awaited by polling, also from inside IRQ 1.
    Load(keyboard_.TakeAnswer());
  } else if (!interface_disabled_ && keyboard_.HasCode() && !pic_.InService(kIrq)) {
    Load(keyboard_.TakeCode());
  }
}

void KeyboardController::Load(uint8_t byte) {
  data_ = byte;
  full_ = true;
  // With bit 0 clear the byte still waits in the buffer, to be found by polling the status.
  if (command_byte_ & 0x01) pic_.Raise(kIrq);
}

uint8_t KeyboardController::ReadData() {
  if (full_) {
    full_ = false;
    // A program that polled the byte would otherwise still get an interrupt for it.
    pic_.Lower(kIrq);
  }
  return data_;
}

void KeyboardController::WriteData(uint8_t v) {
  last_write_command_ = false;
  if (expect_command_byte_) {
    expect_command_byte_ = false;
    command_byte_ = v;
    // Bit 4 and the flag are kept equal here and in ADh and AEh, so command 20h reports the
    // interface's real state.
    interface_disabled_ = (v & 0x10) != 0;
    return;
  }
  keyboard_.Receive(v);
}

void KeyboardController::WriteCommand(uint8_t v) {
  last_write_command_ = true;
  switch (v) {
    case 0x20:
      has_own_answer_ = true;
      own_answer_ = command_byte_;
      break;
    case 0x60:
      expect_command_byte_ = true;
      break;
    case 0xAA:
      has_own_answer_ = true;
      own_answer_ = 0x55;
      break;
    case 0xAD:
      interface_disabled_ = true;
      command_byte_ |= 0x10;
      break;
    case 0xAE:
      interface_disabled_ = false;
      command_byte_ &= static_cast<uint8_t>(~0x10);
      break;
    default:
      break;
  }
}

}  // namespace quirn
