#pragma once
// A HostInput that writes down what it is given, as text the tests can compare.
#include <cstdio>
#include <string>

#include "platform/host/display.hpp"

namespace quirn::test {

class RecordingInput : public host::HostInput {
 public:
  void ScanCode(uint8_t code) override { Add("%02X", code); }
  void MouseAt(int x, int y) override { Add("at %d,%d", x, y); }
  void MouseMotion(int dx, int dy) override { Add("motion %d,%d", dx, dy); }
  void MouseButton(int button, bool down) override { Add("button %d %s", button, down ? "down" : "up"); }
  void CloseRequested() override { Add("close"); }
  // Everything so far, space separated, and forgotten.
  std::string Take() {
    std::string s;
    s.swap(events_);
    return s;
  }

 private:
  template <typename... A>
  void Add(const char* format, A... args) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, args...);
    if (!events_.empty()) events_ += ' ';
    events_ += buf;
  }
  std::string events_;
};

}  // namespace quirn::test
