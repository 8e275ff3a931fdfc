#pragma once
// A virtual X server of the test's own and a client on it that plays the user: finds a window
// by its title, reads its pixels, and sends keys and pointer events through XTest. Xlib stays in
// its own file: its macros clash with GoogleTest's names.
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace quirn::test {

// Starts Xvfb on a display number it picks itself; display() is empty when it did not start.
class VirtualX {
 public:
  static bool Available();
  VirtualX();
  ~VirtualX();
  VirtualX(const VirtualX&) = delete;
  VirtualX& operator=(const VirtualX&) = delete;
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

struct WindowPlace {
  int x = 0, y = 0, width = 0, height = 0;  // on the screen
};

class XUser {
 public:
  explicit XUser(const std::string& display);
  ~XUser();
  XUser(const XUser&) = delete;
  XUser& operator=(const XUser&) = delete;
  bool connected() const { return dpy_ != nullptr; }

  // A top-level window whose title begins with `title`; 0 when there is none.
  unsigned long FindWindow(const std::string& title);
  std::string Title(unsigned long window);
  WindowPlace Place(unsigned long window);
  // 0xRRGGBB at a place inside the window.
  uint32_t PixelAt(unsigned long window, int x, int y);
  // A key by its X keysym name ("a", "Up", "Control_R", "Return").
  void Key(const std::string& keysym, bool down);
  void PointerTo(int x, int y);
  void Button(int x_button, bool down);
  // Gives the keyboard's focus to a window of the user's own, as a click elsewhere would.
  void FocusElsewhere();
  // What a window manager sends when the user closes the window.
  void AskToClose(unsigned long window);
  void Sync();

 private:
  void* dpy_ = nullptr;
};

}  // namespace quirn::test
