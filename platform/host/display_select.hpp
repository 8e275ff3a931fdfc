#pragma once
// Which display a program gets (QUIRN_DISPLAY = window | terminal | headless).
//
// A program that takes over the screen gets the one named, or by default the window when a
// graphical display can be opened, else the terminal when there is one, else headless. A
// console program keeps the terminal as it is: it gets the terminal's keys (the console key
// source) unless QUIRN_DISPLAY is headless, and never a window.
#include <memory>
#include <string>

#include "platform/host/display.hpp"

namespace quirn::host {

struct DisplayRequest {
  std::string setting;  // the value of QUIRN_DISPLAY, empty when not set
  bool full_screen = false;
  std::string tty_path;
  std::string title;
  bool wheel_keys = true;  // QUIRN_WHEEL: the wheel's notches are taps of Up and Down
  // The window back end's opener (OpenWindowDisplay) and the SDL library it is to load (empty:
  // Debian's); without an opener no window opens. `why` tells what kept the window away.
  std::unique_ptr<Display> (*open_window)(const std::string& title, const std::string& library,
                                          bool wheel_keys, std::string& why) = nullptr;
  std::string window_library{};
};

// nullptr with `error` set when the display named cannot be opened or the name is unknown.
std::unique_ptr<Display> OpenDisplay(const DisplayRequest& request, std::string& error);

}  // namespace quirn::host
