/*
 * Picks a display by trying candidates in order and falling through when one yields null; only a
 * display asked for by name turns such a failure into an error.
 */
#include "platform/host/display_select.hpp"

namespace quirn::host {

std::unique_ptr<Display> OpenDisplay(const DisplayRequest& request, std::string& error) {
  const std::string& name = request.setting;
  if (!name.empty() && name != "window" && name != "terminal" && name != "headless") {
    error = "QUIRN_DISPLAY: unknown display '" + name + "' (window, terminal or headless)";
    return nullptr;
  }
  // Tested before full_screen, so that a console program set to headless does not get the
  // terminal's keys.
  if (name == "headless") return MakeHeadlessDisplay();
  if (!request.full_screen) {
    auto keys = MakeConsoleKeySource(request.tty_path);
    return keys ? std::move(keys) : MakeHeadlessDisplay();
  }
  if (name == "window" || name.empty()) {
    // Stands as the reason when the request has no opener.
    std::string why = "no window back end";
    if (request.open_window)
      if (auto window = request.open_window(request.title, request.window_library, request.wheel_keys, why)) return window;
    if (name == "window") {
      error = "QUIRN_DISPLAY=window: " + why;
      return nullptr;
    }
  }
  if (auto terminal = MakeTerminalDisplay(request.tty_path, request.wheel_keys)) return terminal;
  if (name == "terminal") {
    error = "QUIRN_DISPLAY=terminal: " + request.tty_path + " is not a terminal";
    return nullptr;
  }
  return MakeHeadlessDisplay();
}

}  // namespace quirn::host
