#pragma once
// The input script (QUIRN_INPUT=FILE): timed keys, mouse events and snapshots, for tests and
// documents. One event per line, `#` starts a comment (at a line's start or after a blank),
// blank lines are ignored:
//
//   TIME ACTION [ARGS]
//
// TIME is milliseconds of machine time since the program started, or +N for N ms after the
// previous line's time. Actions:
//
//   press KEY              make code at TIME, break code 40 ms later
//   down KEY / up KEY      the make or the break code alone (a key left down stays held)
//   type TEXT              the rest of the line, each character pressed and released in turn,
//                          80 ms per character; shifted characters with LShift held
//   mouse X Y              the pointer to X, Y in the mouse driver's coordinates
//   button left|right|middle down|up
//   cells FILE             the screen as the scan-out shows it, as characters and attributes
//   shot FILE.png          the frame as a PNG at 1:1
//   close                  the window is closed
//
// KEY: Esc F1..F12 Enter Space Tab Backspace Up Down Left Right Home End PgUp PgDn Ins Del
// LShift RShift LCtrl RCtrl LAlt RAlt CapsLock NumLock ScrollLock KP0..KP9 KP. KP+ KP- KP*
// KP/ KPEnter, A..Z, 0..9 and the punctuation keys by their unshifted character
// (- = [ ] ; ' ` \ , . /), as platform/host/pc_keys.hpp names them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hardware/input/keyboard.hpp"

namespace quirn::host {

struct ScriptEvent {
  enum class Kind { kKeyDown, kKeyUp, kMouseTo, kButton, kCells, kShot, kClose };
  uint64_t time_micros = 0;
  Kind kind = Kind::kKeyDown;
  KeyCode key{};
  int x = 0, y = 0;  // kMouseTo
  int button = 0;    // kButton: 0 left, 1 right, 2 middle
  bool down = false;
  std::string path;  // kCells, kShot

  static ScriptEvent Of(uint64_t at, Kind kind) {
    ScriptEvent e;
    e.time_micros = at;
    e.kind = kind;
    return e;
  }
  static ScriptEvent Key(uint64_t at, KeyCode key, bool down) {
    ScriptEvent e = Of(at, down ? Kind::kKeyDown : Kind::kKeyUp);
    e.key = key;
    return e;
  }
};

// The events of a script in the order they happen (equal times in the order of the lines).
// False with `error` naming the file and line ("FILE:LINE: message") when a line is wrong.
bool ParseInputScript(std::string_view text, const std::string& file_name, std::vector<ScriptEvent>& events,
                      std::string& error);
// The script must be a regular file of at most kInputScriptLimit bytes.
inline constexpr uint64_t kInputScriptLimit = 1 << 20;
bool LoadInputScript(const std::string& path, std::vector<ScriptEvent>& events, std::string& error);

}  // namespace quirn::host
