#pragma once
// The mouse driver (INT 33h) with its text-mode software cursor.
//
//   00h reset: AX = FFFFh and BX = buttons when present; ranges to the screen, pointer to its
//       middle and hidden, event routine off, cursor masks to their defaults
//   01h show / 02h hide (a counter: shown at 0, starts at -1)
//   03h BX = buttons (bit 0 left, 1 right, 2 middle), CX = x, DX = y
//   04h set the position (CX, DX), kept inside the ranges
//   05h/06h BX = button: AX = buttons, BX = presses/releases since the last call, CX/DX where
//   07h/08h horizontal/vertical range CX..DX (swapped when given the wrong way round)
//   0Ah software cursor: CX screen mask, DX cursor mask (cell := cell AND screen XOR cursor)
//   0Bh CX/DX mickeys moved since the last call
//   0Ch event routine ES:DX for the conditions in CX; 14h swaps it for the old one
//   0Fh mickeys per 8 pixels (CX horizontal, DX vertical)
//   15h BX = size of the driver state; 16h saves it to ES:DX; 17h restores it from there
//   21h software reset: AX = FFFFh, BX = buttons, state as after 00h
//
// Coordinates in text modes: 8 per character cell both ways, so 0..639 x 0..199 in 80 x 25;
// the cursor sits on cell (x / 8, y / 8) of the active page at B800h. The defaults masks
// 77FFh/7700h keep the character and invert the attribute's colours (XOR 77h).
//
// Events come from the host at interrupt points while interrupts are enabled. The event
// routine, a far address (a host callback), is called with interrupts disabled for the
// conditions of its mask (bit 0 moved, 1/2 left pressed/released, 3/4 right, 5/6 middle) with
// AX = the conditions met, BX = buttons, CX = x, DX = y, SI = horizontal and DI = vertical
// mickeys moved (signed).
//
// A driver that is absent leaves INT 33h pointing at a bare IRET, so function 00h returns
// AX = 0 as the caller set it.
#include <cstdint>
#include <deque>

#include "platform/memory.hpp"

namespace quirn {

class Machine;
struct Registers;

class MouseDriver {
 public:
  // `buttons` 0 makes the driver absent.
  MouseDriver(Machine& m, int buttons);
  void Install();
  bool present() const { return buttons_ != 0; }

  // From the host, applied when delivered.
  void HostMoveTo(int x, int y) { Queue(Event{Event::kTo, x, y}); }
  void HostMove(int dx_mickeys, int dy_mickeys) { Queue(Event{Event::kBy, dx_mickeys, dy_mickeys}); }
  void HostButton(int button, bool down) { Queue(Event{Event::kButton, button, down ? 1 : 0}); }

  bool HasPendingEvent() const { return !events_.empty(); }
  // Applies the next host event and calls the event routine; the machine calls this at an
  // interrupt point with interrupts enabled.
  void DeliverEvent();

  void Service(Registers& r);

  int x() const { return state_.x; }
  int y() const { return state_.y; }
  bool cursor_shown() const { return state_.visible == 0; }
  // Whether the program follows the mouse: it shows the pointer, has an event routine, or has
  // asked for the position, the buttons or the motion since the last reset. A window captures
  // the host pointer only for such a program.
  bool Followed() const {
    return present() && (cursor_shown() || (state_.event_mask != 0 && state_.event_routine != 0) || read_since_reset_);
  }

 private:
  struct Event {
    enum Kind { kTo, kBy, kButton } kind;
    int a;
    int b;
  };
  struct ButtonCount {
    uint16_t count = 0;
    int16_t x = 0;
    int16_t y = 0;
  };
  // Everything functions 16h and 17h save and restore.
  struct State {
    int16_t x = 0, y = 0;
    int16_t min_x = 0, max_x = 639, min_y = 0, max_y = 199;
    int16_t visible = -1;
    uint16_t buttons = 0;
    uint16_t event_mask = 0;
    uint32_t event_routine = 0;
    uint16_t screen_mask = 0x77FF, cursor_mask = 0x7700;
    int16_t mickeys_x = 0, mickeys_y = 0;  // since the last function 0Bh
    int16_t ratio_x = 8, ratio_y = 16;     // mickeys per 8 pixels
    int16_t remainder_x = 0, remainder_y = 0;
    ButtonCount presses[3], releases[3];
  };

  void Queue(Event e);
  void Reset();
  void Clip();
  // Moves by `mx`/`my` mickeys; returns whether the position changed.
  bool MoveByMickeys(int mx, int my);
  void DrawCursor();
  void EraseCursor();
  FarPtr CursorCell() const;

  Machine& m_;
  int buttons_;
  State state_;
  std::deque<Event> events_;
  int16_t last_mickeys_x_ = 0, last_mickeys_y_ = 0;
  bool drawn_ = false;
  bool read_since_reset_ = false;
  FarPtr drawn_at_{};
  uint16_t under_cursor_ = 0;
};

}  // namespace quirn
