/*
 * Keeps two queues for the controller: scan codes made from keys going down and up, and answers to
 * the bytes it sends. Host bytes are rebuilt into Press and Release calls, which share the set of
 * held keys, so fake shifts and repeats follow from the state held here. Time enters only as
 * `now`, and both calls let Advance queue the overdue repeats before they change a key.
 */
#include "platform/hardware/input/keyboard.hpp"

namespace quirn {

namespace {
constexpr uint8_t kLeftShift = 0x2A;
constexpr uint8_t kRightShift = 0x36;
constexpr uint8_t kNumLockLamp = 0x02;

// The grey keys of the cursor block, which a 101-key keyboard wraps in fake shifts.
bool IsGreyCursorKey(KeyCode k) {
  if (!k.extended) return false;
  switch (k.code) {
    case 0x47: case 0x48: case 0x49: case 0x4B: case 0x4D: case 0x4F:
    case 0x50: case 0x51: case 0x52: case 0x53:
      return true;
    default:
      return false;
  }
}
bool IsGreySlash(KeyCode k) { return k.extended && k.code == 0x35; }
}  // namespace

void Keyboard::SetTypematic(uint8_t value) {
  // Delay (1 + bits 5-6) x 250 ms; period (8 + bits 0-2) x 2^(bits 3-4) x 4.17 ms.
  delay_us_ = (1u + ((value >> 5) & 3u)) * 250000u;
  // The default 2Bh gives 11 x 2 x 4170 = 91740 us, after a delay of 2 x 250000 = 500000 us.
  period_us_ = (8u + (value & 7u)) * (1u << ((value >> 3) & 3u)) * 4170u;
}

void Keyboard::Send(uint8_t byte) {
  if (!enabled_) return;
  if (codes_.size() < kBufferBytes) codes_.push_back(byte);
}

void Keyboard::SendKey(KeyCode key, bool make) {
  const uint8_t code = static_cast<uint8_t>(make ? key.code : key.code | 0x80);
  if (key.extended) Send(0xE0);
  Send(code);
}

void Keyboard::Press(KeyCode key, uint64_t now) {
  // Repeats due before `now` belong ahead of this key's codes, and must still use the old
  // repeating key.
  Advance(now);
  if (!down_.insert(key.Id()).second) return;
  const bool left = ShiftDown(kLeftShift), right = ShiftDown(kRightShift);
  if (IsGreyCursorKey(key) || IsGreySlash(key)) {
    if (left || right) {
      // Only the codes pretend that Shift is up; `down_` still holds it, so Release can tell that
      // it must be made again.
      if (left) Send(0xE0), Send(kLeftShift | 0x80);
      if (right) Send(0xE0), Send(kRightShift | 0x80);
    } else if (IsGreyCursorKey(key) && (lamps_ & kNumLockLamp)) {
      Send(0xE0), Send(kLeftShift);
    }
  }
  SendKey(key, true);
  repeat_key_ = key.Id();
  next_repeat_ = now + delay_us_;
}

void Keyboard::Release(KeyCode key, uint64_t now) {
  Advance(now);
  if (down_.erase(key.Id()) == 0) return;
  SendKey(key, false);
  // Shift is looked up afresh: it may have changed since the press, and the codes must leave the
  // receiver with its present state.
  const bool left = ShiftDown(kLeftShift), right = ShiftDown(kRightShift);
  if (IsGreyCursorKey(key) || IsGreySlash(key)) {
    if (left || right) {
      if (left) Send(0xE0), Send(kLeftShift);
      if (right) Send(0xE0), Send(kRightShift);
    } else if (IsGreyCursorKey(key) && (lamps_ & kNumLockLamp)) {
      Send(0xE0), Send(kLeftShift | 0x80);
    }
  }
  // Letting go of another key leaves the repeat running; letting go of this one does not hand it
  // to a key still held.
  if (repeat_key_ == key.Id()) repeat_key_ = -1;
}

void Keyboard::HostScanCode(uint8_t byte, uint64_t now) {
  if (host_pause_bytes_ > 0 || byte == 0xE1) {
    // E1h 1Dh 45h sets the count to 2, then 1, then 0, so 1Dh and 45h are not taken for keys.
    host_pause_bytes_ = byte == 0xE1 ? 2 : host_pause_bytes_ - 1;
    Send(byte);
    return;
  }
  if (byte == 0xE0) {
    host_prefix_ = true;
    return;
  }
  // E0h C8h arrives here as C8h with the prefix set: extended key 48h, and bit 7 makes it a
  // Release.
  const KeyCode key{static_cast<uint8_t>(byte & 0x7F), host_prefix_};
  host_prefix_ = false;
  // Fake shifts from the host are the host's business; ours are made here.
  if (key.extended && (key.code == kLeftShift || key.code == kRightShift)) return;
  if (byte & 0x80)
    Release(key, now);
  else
    Press(key, now);
}

void Keyboard::Advance(uint64_t now) {
  while (repeat_key_ >= 0 && now >= next_repeat_) {
    if (codes_.size() >= kBufferBytes) {  // overrun: the repeats of the missed periods are lost
      // With a period of 91740, a repeat due at 500000 and `now` 700000, this adds 3 periods:
      // 775220, the first due time after `now`.
      next_repeat_ += ((now - next_repeat_) / period_us_ + 1) * period_us_;
      break;
    }
    SendKey(KeyCode{static_cast<uint8_t>(repeat_key_ & 0xFF), (repeat_key_ & 0x100) != 0}, true);
    next_repeat_ += period_us_;
  }
}

uint8_t Keyboard::TakeAnswer() {
  const uint8_t b = answers_.front();
  answers_.pop_front();
  return b;
}

uint8_t Keyboard::TakeCode() {
  const uint8_t b = codes_.front();
  codes_.pop_front();
  return b;
}

void Keyboard::Receive(uint8_t byte) {
  if (awaiting_ == 0xED) {
    awaiting_ = 0;
    lamps_ = byte & 0x07;
    answers_.push_back(kAck);
    return;
  }
  if (awaiting_ == 0xF3) {
    awaiting_ = 0;
    SetTypematic(byte & 0x7F);
    answers_.push_back(kAck);
    return;
  }
  switch (byte) {
    case 0xED:
    case 0xF3:
      awaiting_ = byte;
      answers_.push_back(kAck);
      break;
    case 0xEE:
      answers_.push_back(0xEE);
      break;
    case 0xF2:
      answers_.insert(answers_.end(), {kAck, 0xAB, 0x83});
      break;
    case 0xF4:
      enabled_ = true;
      answers_.push_back(kAck);
      break;
    case 0xF5:
    case 0xF6:
    case 0xFF:
      // Disable and defaults both restore the default typematic; reset also passes its test.
      enabled_ = byte != 0xF5;
      SetTypematic(kDefaultTypematic);
      // Held keys stay in `down_`, so one must be released and pressed again before it repeats.
      codes_.clear();
      repeat_key_ = -1;
      answers_.push_back(kAck);
      if (byte == 0xFF) answers_.push_back(0xAA);
      break;
    default:
      answers_.push_back(kAck);
  }
}

}  // namespace quirn
