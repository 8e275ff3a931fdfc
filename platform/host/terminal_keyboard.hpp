#pragma once
// The key and mouse side shared by the terminal displays: bytes read from the terminal become
// scan codes (with synthesised releases) and a mouse's motion and buttons.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/display.hpp"
#include "platform/host/host_event_queue.hpp"
#include "platform/host/pointer_motion.hpp"
#include "platform/host/terminal_input.hpp"
#include "platform/host/terminal_key_hold.hpp"

namespace quirn::host {

class TerminalKeyboard {
 public:
  using Clock = std::chrono::steady_clock;
  // One read's bytes, in arrival order.
  void Feed(std::string_view bytes, Clock::time_point now, HostInput& input);
  // Lone ESCs and held keys whose time is up.
  void Expire(Clock::time_point now, HostInput& input);
  // Releases the held key (the terminal is given back; nothing will repeat it).
  void ReleaseAll(HostInput& input);
  // The same at the next Poll, for callers that have no HostInput at hand.
  void ReleaseAtNextPoll() { release_pending_ = true; }
  // Reads what terminal `fd` sent and hands it on. Reads at most once per kReadInterval: a read
  // at every interrupt point would cost a system call each, and keys need no finer grain (a
  // frame is 14 ms).
  static constexpr std::chrono::milliseconds kReadInterval{4};
  void Poll(int fd, HostInput& input);

  // The terminal answered the kitty protocol's query (once per answer).
  bool TakeKittyReply() {
    const bool r = kitty_reply_;
    kitty_reply_ = false;
    return r;
  }
  // The terminal now reports every key with its release.
  void SetReportsReleases(bool on) { decoder_.SetReportsReleases(on); }
  // The text screen shown, whose cells the mouse reports name.
  void SetScreen(int columns, int rows);
  // Whether a notch of the wheel is a tap of Up or Down (else the wheel does nothing).
  void SetWheelKeys(bool on) { wheel_keys_ = on; }

 private:
  // What codes_ holds joins the queue; then the queue hands on what may go at `now`.
  void Queue();
  void Deliver(Clock::time_point now, HostInput& input);
  void Reported(const TerminalKey& key);
  void Handle(const std::vector<TerminalEvent>& events, Clock::time_point now, HostInput& input);
  void Mouse(const TerminalMouse& m);
  TerminalInputDecoder decoder_;
  TerminalKeyHold hold_;
  PointerMotion pointer_;
  // Reported releases (kitty keys, mouse buttons) wait until their press is a few frames old.
  HostEventQueue queue_;
  int columns_ = 80, rows_ = 25;
  std::vector<TerminalEvent> events_;
  std::vector<uint8_t> codes_;
  std::string bytes_;
  Clock::time_point next_read_{};
  bool release_pending_ = false;
  bool kitty_reply_ = false;
  bool wheel_keys_ = true;
  int held_buttons_ = 0;  // a bit per button the terminal reported down and not yet up
  std::vector<PcKey> down_;  // keys the terminal reported down and not yet up
};

}  // namespace quirn::host
