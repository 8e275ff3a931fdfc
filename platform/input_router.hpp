#pragma once
// Where a display's host events go: keys to the keyboard (which makes the scan codes and the
// typematic), pointer and buttons to the mouse driver. Closing the window is an Esc press, so
// a full-screen program ends as Esc would end it.
#include "platform/host/display.hpp"

namespace quirn {

class Machine;

class InputRouter final : public host::HostInput {
 public:
  explicit InputRouter(Machine& m) : m_(m) {}
  void ScanCode(uint8_t code) override;
  void MouseMotion(int dx, int dy) override;
  void MouseButton(int button, bool down) override;
  bool MouseFollowed() const override;
  void CloseRequested() override;
  std::chrono::steady_clock::time_point MachineTime() const override;

 private:
  Machine& m_;
};

}  // namespace quirn
