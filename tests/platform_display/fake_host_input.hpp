#pragma once
// A HostInput that writes down what it is given, as text the tests can compare.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/host/display.hpp"

namespace quirn::test {

class RecordingInput : public host::HostInput {
 public:
  void ScanCode(uint8_t code) override { Add("%02X", code); }
  void MouseMotion(int dx, int dy) override { Add("motion %d,%d", dx, dy); }
  void MouseButton(int button, bool down) override { Add("button %d %s", button, down ? "down" : "up"); }
  void CloseRequested() override { Add("close"); }
  bool MouseFollowed() const override { return mouse_followed; }
  bool mouse_followed = true;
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

// Polls `d` until what has arrived contains `want`, or five seconds have passed; returns all
// that arrived.
inline std::string PollUntil(host::Display& d, RecordingInput& in, const std::string& want) {
  std::string all;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (all.find(want) == std::string::npos && std::chrono::steady_clock::now() < give_up) {
    d.Poll(in);
    const std::string got = in.Take();
    if (!got.empty()) all += (all.empty() ? "" : " ") + got;
    ::usleep(500);
  }
  return all;
}

}  // namespace quirn::test
