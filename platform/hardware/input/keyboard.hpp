#pragma once
// The 101-key keyboard: turns keys going down and up into Set-1 scan codes (make code, break
// code = make | 80h, E0h before the grey keys), repeats the key pressed last while it is held
// (typematic), and answers the commands the controller passes on from port 60h.
//
// Commands: EDh set lamps (FAh, then the lamp byte, FAh); F3h typematic rate/delay (FAh, byte,
// FAh); EEh echo (EEh); F2h identify (FAh ABh 83h); F4h enable, F5h disable, F6h defaults
// (FAh); FFh reset (FAh AAh); any other byte FAh.
//
// Like the real keyboard it sends the "fake shift" codes around the grey cursor block and the
// grey slash (E0h 2Ah / E0h AAh with Num Lock's lamp on, E0h AAh / E0h 2Ah while a Shift key is
// held), so that BIOS routines that ignore them see a Shift-free key.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>

namespace quirn {

// A key by its make code; `extended` for the grey keys sent with an E0h prefix.
struct KeyCode {
  uint8_t code = 0;
  bool extended = false;
  constexpr bool operator==(const KeyCode&) const = default;
  constexpr int Id() const { return (extended ? 0x100 : 0) | code; }
};

class Keyboard {
 public:
  static constexpr uint8_t kAck = 0xFA;
  // Typematic byte of the F3h command: bits 0-4 rate, bits 5-6 delay. 2Bh: 500 ms, 10.9/s.
  static constexpr uint8_t kDefaultTypematic = 0x2B;
  // Codes the keyboard holds while the controller is busy; more are lost (overrun).
  static constexpr size_t kBufferBytes = 16;

  Keyboard() { SetTypematic(kDefaultTypematic); }

  // A key went down or up at machine time `now` (microseconds). A key already down going down
  // again changes nothing: held keys repeat by the typematic alone.
  void Press(KeyCode key, uint64_t now);
  void Release(KeyCode key, uint64_t now);
  // A Set-1 byte from a host display (E0h prefixes included); makes and breaks become Press and
  // Release, so the host's own repeats and fake shifts do not double the keyboard's. Pause's
  // E1h sequences pass unchanged: that key has no break code and does not repeat.
  void HostScanCode(uint8_t byte, uint64_t now);
  bool IsDown(KeyCode key) const { return down_.count(key.Id()) != 0; }

  // Lets the typematic repeat up to `now`.
  void Advance(uint64_t now);
  // When the typematic repeats next, or UINT64_MAX while no key repeats.
  uint64_t NextRepeat() const { return repeat_key_ < 0 ? UINT64_MAX : next_repeat_; }

  // The controller's side. Answers to commands come before key codes.
  bool HasAnswer() const { return !answers_.empty(); }
  bool HasCode() const { return enabled_ && !codes_.empty(); }
  uint8_t TakeAnswer();
  uint8_t TakeCode();
  void Receive(uint8_t byte);

  // Lamps as last set: bit 0 Scroll Lock, bit 1 Num Lock, bit 2 Caps Lock.
  uint8_t lamps() const { return lamps_; }
  uint64_t repeat_delay_micros() const { return delay_us_; }
  uint64_t repeat_period_micros() const { return period_us_; }

 private:
  void SetTypematic(uint8_t value);
  void Send(uint8_t byte);
  void SendKey(KeyCode key, bool make);
  bool ShiftDown(uint8_t code) const { return IsDown(KeyCode{code, false}); }

  std::set<int> down_;
  std::deque<uint8_t> codes_;
  std::deque<uint8_t> answers_;
  bool enabled_ = true;
  int awaiting_ = 0;  // the command whose argument byte comes next (EDh, F3h), 0 none
  uint8_t lamps_ = 0;
  uint64_t delay_us_ = 0;
  uint64_t period_us_ = 0;
  int repeat_key_ = -1;  // Id of the key that repeats
  uint64_t next_repeat_ = 0;
  bool host_prefix_ = false;
  int host_pause_bytes_ = 0;  // bytes of an E1h sequence (Pause) still to pass on as they are
};

}  // namespace quirn
