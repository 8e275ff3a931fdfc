#pragma once
// Where the machine's screen goes and where its keys and mouse come from. Three backends share
// this interface: a window, the terminal and headless. The machine owns one and drives it from
// its interrupt points; program code never sees it.
//
//   vga renderer ──Frame / TextScanout──▶ Display::Present
//   Display::Poll ──scan codes, mouse──▶ HostInput (keyboard controller, mouse driver)
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/hardware/vga/scanout.hpp"

namespace quirn {

class Machine;

namespace host {

// The pictures the VGA's scan-out makes (platform/hardware/vga/scanout.hpp).
using ::quirn::Frame;
using ::quirn::TextCell;
using ::quirn::TextScanout;

// What a display delivers to the machine. Keys are Set-1 scan codes (make, break = make | 80h,
// E0h prefixes for the grey keys), as the keyboard would send them.
class HostInput {
 public:
  virtual ~HostInput() = default;
  virtual void ScanCode(uint8_t code) = 0;
  // The pointer moved, in mickeys (what a mouse reports; the driver's ranges and ratio make
  // places of it).
  virtual void MouseMotion(int dx, int dy) = 0;
  // button 0 left, 1 right, 2 middle.
  virtual void MouseButton(int button, bool down) = 0;
  // Whether the program follows the mouse (shows the pointer, reads it or has an event
  // routine): a window captures the host pointer for it only then.
  virtual bool MouseFollowed() const { return true; }
  // The user closed the window: a full-screen program ends as Esc would end it.
  virtual void CloseRequested() = 0;
  // The machine's time. A display that makes up key releases times them by it: on the virtual
  // clock, machine time runs far ahead of the host's while a program waits, and a tap held for
  // host milliseconds would be repeated by the typematic many times over.
  virtual std::chrono::steady_clock::time_point MachineTime() const { return std::chrono::steady_clock::now(); }
};

class Display {
 public:
  virtual ~Display() = default;
  virtual std::string Name() const = 0;  // "window", "terminal", "headless"
  // Called once a frame, shortly after the vertical retrace has begun, with what the scan-out
  // shows in the coming frame (registers a program sets in the retrace included).
  virtual void Present(const Frame& frame, const TextScanout& text) = 0;
  // Whether Present needs the pixel frame (the terminal draws from the text alone).
  virtual bool WantsFrame() const = 0;
  // Hands pending host events to `input`; called at interrupt points.
  virtual void Poll(HostInput& input) = 0;
  // Sounds the speaker at `hz` (0 = silent); a bell where no tone can be made.
  virtual void Tone(double hz) = 0;
  // Gives the host back what the display took (terminal modes, alternate screen, mouse
  // reporting); the next Present or Poll takes it again. For exit procedures (the run-time error
  // stop's included) and before a child program runs; the destructor does it too.
  virtual void Release() {}
};

// Backends. Each returns nullptr when it cannot open (no graphical display, no terminal).
// `wheel_keys`: a notch of the mouse wheel is a tap of Up or Down (else the wheel does nothing).
// The window is the window back end's (platform/window/window.hpp).
std::unique_ptr<Display> MakeTerminalDisplay(const std::string& tty_path, bool wheel_keys = true);
std::unique_ptr<Display> MakeHeadlessDisplay();
// The keys of a console program (one that does not take over the screen) from the terminal it
// runs in, Name() "console": the terminal's mode is changed at the first Poll (keys unechoed,
// read without waiting) and given back by Release; nothing is drawn, except that a Present
// whose cells are all blank after the program wrote the text buffer (it cleared the text
// screen) clears the terminal.
// nullptr when `tty_path` is not a terminal.
std::unique_ptr<Display> MakeConsoleKeySource(const std::string& tty_path);

}  // namespace host
}  // namespace quirn
