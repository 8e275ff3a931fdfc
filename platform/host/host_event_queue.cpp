/*
 * Hands events on from the front of one queue, noting in pressed_at_ when each press went out.
 * Deliver stops at the first release that is too young, so later events wait too; DeliverAll
 * ignores ages.
 */
#include "platform/host/host_event_queue.hpp"

#include <utility>

namespace quirn::host {

void HostEventQueue::Control(int control, bool down, std::function<void(HostInput&)> deliver,
                             uint32_t hold_millis) {
  queue_.push_back(Pending{down ? Kind::kPress : Kind::kRelease, control, hold_millis, std::move(deliver)});
}

void HostEventQueue::Other(std::function<void(HostInput&)> deliver) {
  queue_.push_back(Pending{Kind::kOther, 0, 0, std::move(deliver)});
}

void HostEventQueue::Deliver(uint32_t now_millis, HostInput& input) {
  while (!queue_.empty()) {
    Pending& head = queue_.front();
    if (head.kind == Kind::kRelease) {
      const auto pressed = pressed_at_.find(head.control);
      if (pressed != pressed_at_.end()) {
        // A press handed on at 1000 lets a 40 ms release go from 1040; the unsigned subtraction
        // stays right when the clock wraps.
        if (now_millis - pressed->second < head.hold_millis) return;
        pressed_at_.erase(pressed);
      }
    }
    if (head.kind == Kind::kPress) pressed_at_[head.control] = now_millis;
    DeliverHead(input);
  }
}

void HostEventQueue::DeliverAll(HostInput& input) {
  while (!queue_.empty()) DeliverHead(input);
  pressed_at_.clear();
}

void HostEventQueue::DeliverHead(HostInput& input) {
  const std::function<void(HostInput&)> deliver = std::move(queue_.front().deliver);
  queue_.pop_front();
  deliver(input);
}

}  // namespace quirn::host
