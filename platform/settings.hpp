#pragma once
// Machine settings, read from environment variables that all begin with QUIRN_.
//
//   QUIRN_CLOCK        real | virtual                       (default real)
//   QUIRN_DOS_VERSION  major.minor reported by DOS          (default 6.22)
//   QUIRN_HEAP_SIZE    bytes of heap a program may take     (default 589824, 576 KiB)
//   QUIRN_DRIVE_<L>    host folder that drive L: shows, or "notready" for a drive whose
//                      medium is missing (a folder that does not exist acts the same);
//                      C: is the host root unless set                      (default: C only)
//   QUIRN_VGA          1 | 0, whether the VGA ports answer   (default 1)
//   QUIRN_TEXT_ROWS    25 | 28 | 43 | 50, rows of the text screen at start (default 25)
//   QUIRN_TTY          terminal of the direct-to-screen console (default /dev/tty)
//   QUIRN_DISPLAY      window | terminal | headless, where a full-screen program shows its
//                      screen (default: none when standard output is a pipe or a file, see
//                      Machine::ScreenIsOutput; else window if one can be opened, else
//                      terminal when there is one, else headless); headless also keeps a
//                      console program's keys from the terminal
//   QUIRN_SDL_LIBRARY  the file the window's SDL2 is loaded from (default libSDL2-2.0.so.0)
//   QUIRN_INPUT        regular file of at most 1 MiB: timed keys, mouse events and snapshots
//                      (format in platform/host/input_script.hpp); a faulty line stops the start
//   QUIRN_MOUSE        0 | 2 | 3, no mouse driver or the buttons of the mouse (default 2)
//   QUIRN_THREADS      threads of the text compressor's match search (default 0: one per
//                      hardware thread; 1 or 2 keep it on the calling thread)
//   QUIRN_WHEEL        1 | 0, whether a notch of the mouse wheel is a tap of Up or Down
//                      (default 1)
//
// Devices added later read their own QUIRN_ names through Get(); the forms their values may
// take are listed in platform/settings_check.cpp, which Fault() holds them to.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace quirn {

struct DriveSetting {
  std::string host_root;  // empty when not ready
  bool ready = true;
};

class Settings {
 public:
  static constexpr const char* kPrefix = "QUIRN_";

  Settings();  // all defaults
  static Settings FromEnvironment();
  // Name without the prefix, e.g. Set("HEAP_SIZE", "4096"). Values are validated when read.
  Settings& Set(const std::string& name, const std::string& value);
  std::optional<std::string> Get(const std::string& name) const;
  // A decimal number; `fallback` when the setting is not given or not a number.
  uint64_t GetNumber(const std::string& name, uint64_t fallback) const;
  // The first setting whose value is not one of its forms, as a message that names the
  // setting and the value; empty when all are sound. The machine does not start on a fault.
  std::string Fault() const;

  bool VirtualClock() const;
  uint8_t DosMajor() const;
  uint8_t DosMinor() const;
  uint32_t HeapSize() const;
  bool HasVga() const;
  // Rows of the text screen the machine starts with: 25, 28, 43 or 50 (anything else: 25).
  int TextRows() const;
  // Buttons of the mouse (QUIRN_MOUSE: 0 no mouse driver, 2 or 3); default 2.
  int MouseButtons() const;
  // Drives A..Z (index 0..25) that exist, with their host folder.
  std::map<int, DriveSetting> Drives() const;

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace quirn
