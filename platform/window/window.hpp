#pragma once
// The window back end: the SDL2 window and the speaker's tone through SDL's audio. SDL is not
// linked: its library is loaded when a window is first asked for, so a program runs where SDL
// is not installed (the terminal or headless display then takes the screen).
#include <memory>
#include <string>

#include "platform/host/display.hpp"

namespace quirn::host {

// The file loaded when no other is named: Debian's SDL2 runtime.
inline constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

// The window on the graphical display, with SDL loaded from `library` (empty: kSdlLibrary);
// `title`: the program's file name; `wheel_keys`: a notch of the mouse wheel is a tap of Up or
// Down (else the wheel does nothing). nullptr when there is none; `why` then says so, naming the
// library when that cannot be loaded.
std::unique_ptr<Display> OpenWindowDisplay(const std::string& title, const std::string& library, bool wheel_keys,
                                           std::string& why);
// The same from Debian's SDL2.
std::unique_ptr<Display> MakeWindowDisplay(const std::string& title, bool wheel_keys = true);

}  // namespace quirn::host
