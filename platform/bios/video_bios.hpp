#pragma once
// The BIOS video service, INT 10h, for colour text mode 3 (80 columns; 25, 28, 43 or 50 rows):
//
//   00h set mode (AL 02h/03h; bit 7 keeps the buffer)   01h cursor shape   02h/03h cursor
//   05h active page   06h/07h scroll up/down   08h read cell   09h/0Ah write cells
//   0Eh teletype (BEL rings `bell`)   0Fh get mode
//   10h palette and DAC: 00h-03h, 07h-09h, 10h, 12h, 15h, 17h (03h: blink or 16 backgrounds)
//   11h character heights: 11h (14 lines), 12h (8), 14h (16); 30h font information
//   12h BL=10h EGA/VGA information, BL=30h scan lines of the next mode set
//   1Ah display combination (a VGA with colour display)
//   1Ch video state size, save and restore (see video_state.hpp)
//
// Without a VGA (QUIRN_VGA=0) functions 10h and above leave the registers as they were, as a
// BIOS without VGA support does; the text functions still work on the buffer at B800h.
#include <cstdint>
#include <functional>

#include "platform/bios/text_mode.hpp"
#include "platform/bios/vga_ports.hpp"
#include "platform/memory.hpp"

namespace quirn {
class Machine;
class Vga;
struct Registers;
}  // namespace quirn

namespace quirn::bios {

class VideoBios {
 public:
  static constexpr uint16_t kBufferSegment = 0xB800;

  // Installs the INT 10h vector and sets mode 3 in `start` (the machine's row setting), as
  // the BIOS leaves the screen after a mode set: blank in attribute 07h, cursor at the top left.
  VideoBios(Machine& m, Vga& vga, TextGeometry start);

  void Call(Registers& r);

  // Sounds the bell for a BEL in teletype output: the BIOS beep on the speaker; tests replace it.
  std::function<void()> bell;

 private:
  void SetMode(uint8_t mode, TextGeometry g);
  void SetCursorShape(uint16_t shape);
  void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column);
  void SelectPage(uint8_t page);
  void Scroll(const Registers& r, bool up);
  void WriteCells(const Registers& r, bool with_attribute);
  void Teletype(uint8_t ch);
  void Palette(Registers& r);
  void CharacterHeights(Registers& r);
  void AlternateSelect(Registers& r);
  void VideoState(Registers& r);

  int Columns() const;
  int Rows() const;
  uint8_t ActivePage() const;
  uint16_t Cursor(uint8_t page) const;  // row high, column low
  FarPtr Cell(uint8_t page, int row, int column) const;
  TextGeometry CurrentGeometry() const;

  Memory& memory_;
  VgaPorts vga_;
  bool has_vga_;
};

}  // namespace quirn::bios
