#pragma once
// A display's key and button events, handed on in the order they came, with every release
// held back until its press has been handed on kMinPressMillis before. A program that looks at
// its key table once a frame (the viewer) never sees a key pressed and released between two
// frames; synthetic input (xdotool, typing tools) and a program busy when a quick tap came make
// such taps. What follows a held release waits behind it, so chords stay as they were typed.
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>

#include "platform/host/display.hpp"

namespace quirn::host {

class HostEventQueue {
 public:
  static constexpr uint32_t kMinPressMillis = 40;  // what a scripted `press` gives, near 3 frames

  // `control` names the key or button (any number, one per control); `deliver` hands the event
  // on. A release waits until its press is `hold_millis` old. Events without a control
  // (motion) only keep their place in the order.
  void Control(int control, bool down, std::function<void(HostInput&)> deliver,
               uint32_t hold_millis = kMinPressMillis);
  void Other(std::function<void(HostInput&)> deliver);
  // Hands on what may go by `now_millis` (a clock of milliseconds that only runs forward).
  void Deliver(uint32_t now_millis, HostInput& input);
  // Hands on everything, held releases included (the host is given back).
  void DeliverAll(HostInput& input);
  bool Empty() const { return queue_.empty(); }

 private:
  enum class Kind { kPress, kRelease, kOther };
  void DeliverHead(HostInput& input);
  struct Pending {
    Kind kind;
    int control;
    uint32_t hold_millis;
    std::function<void(HostInput&)> deliver;
  };
  std::deque<Pending> queue_;
  std::unordered_map<int, uint32_t> pressed_at_;  // when each control's press was handed on
};

}  // namespace quirn::host
