#include "platform/host/terminal_keyboard.hpp"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/host/terminal_io.hpp"
#include "platform/host/wheel_keys.hpp"

namespace quirn::host {

namespace {

// A character cell in the mouse driver's text-mode coordinates.
constexpr int kCellPixels = 8;

// Controls of the event queue: keys by make code and prefix, then the buttons.
int KeyControl(PcKey key) { return key.make | (key.extended ? 0x100 : 0); }
// Lies above the 0x100 prefix bit, so with one-byte make codes no button shares a number with a
// key.
constexpr int kFirstButtonControl = 0x200;

// Cut to 32 bits, so the count wraps after about 49.7 days.
uint32_t Millis(std::chrono::steady_clock::time_point t) {
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
}

std::function<void(HostInput&)> Send(std::vector<uint8_t> codes) {
  return [codes = std::move(codes)](HostInput& in) {
    for (uint8_t c : codes) in.ScanCode(c);
  };
}

}  // namespace

void TerminalKeyboard::SetScreen(int columns, int rows) {
  if (columns <= 0 || rows <= 0) return;
  columns_ = columns;
  rows_ = rows;
  pointer_.SetScreen(columns * kCellPixels, rows * kCellPixels);
}

void TerminalKeyboard::Queue() {
  if (codes_.empty()) return;
  queue_.Other(Send(codes_));
  codes_.clear();
}

void TerminalKeyboard::Deliver(Clock::time_point now, HostInput& input) {
  Queue();
  queue_.Deliver(Millis(now), input);
}

void TerminalKeyboard::Reported(const TerminalKey& key) {
  // A key held by timeout is let go first, and its codes are queued apart, so that the control
  // action below carries only this key's codes.
  hold_.ReleaseAll(codes_);
  Queue();
  const auto held = std::find(down_.begin(), down_.end(), key.key);
  switch (key.reported) {
    case TerminalKey::Reported::kDown:
      // Entered once even if the press is reported twice, so one release clears it.
      if (held == down_.end()) down_.push_back(key.key);
      AppendMake(codes_, key.key);
      break;
    case TerminalKey::Reported::kUp:
      if (held != down_.end()) down_.erase(held);
      AppendBreak(codes_, key.key);
      break;
    default: return;  // the keyboard model repeats a held key itself
  }
  queue_.Control(KeyControl(key.key), key.reported == TerminalKey::Reported::kDown, Send(codes_));
  codes_.clear();
}

void TerminalKeyboard::Handle(const std::vector<TerminalEvent>& events, Clock::time_point now,
                              HostInput& input) {
  // The first key of a read may be the terminal repeating a held key; the others of the same
  // read are typed anew.
  bool same_burst = false;
  for (const TerminalEvent& e : events) {
    if (const auto* key = std::get_if<TerminalKey>(&e)) {
      if (key->reported == TerminalKey::Reported::kNo) {
        hold_.Press(*key, now, same_burst, codes_);
        same_burst = true;
      } else {
        Reported(*key);
      }
    } else if (std::holds_alternative<KittyKeyboardReply>(e)) {
      kitty_reply_ = true;
    } else {
      Mouse(std::get<TerminalMouse>(e));
    }
  }
  Deliver(now, input);
}

// The pointer reaches the driver only while a button is held: a press puts the mouse where it
// is without moving it, and the drag moves it from there, so a pointer that only passes over
// the terminal (or clicks) moves nothing.
void TerminalKeyboard::Mouse(const TerminalMouse& m) {
  Queue();
  if (m.wheel != 0) {
    if (wheel_keys_) QueueWheelTaps(queue_, m.wheel, KeyControl(keys::kUp), KeyControl(keys::kDown));
    return;
  }
  const int bit = m.button >= 0 ? 1 << m.button : 0;
  if (held_buttons_ != 0) {
    queue_.Other([this, m](HostInput& in) { pointer_.MoveTo(m.column, m.row, columns_, rows_, in); });
  } else if (m.button >= 0 && m.down) {
    queue_.Other([this, m](HostInput&) { pointer_.PlaceAt(m.column, m.row, columns_, rows_); });
  }
  if (bit == 0 || m.down == ((held_buttons_ & bit) != 0)) return;
  held_buttons_ = m.down ? held_buttons_ | bit : held_buttons_ & ~bit;
  queue_.Control(kFirstButtonControl + m.button, m.down, [m](HostInput& in) { in.MouseButton(m.button, m.down); });
}

void TerminalKeyboard::Feed(std::string_view bytes, Clock::time_point now, HostInput& input) {
  events_.clear();
  decoder_.Feed(bytes, now, events_);
  Handle(events_, now, input);
}

void TerminalKeyboard::Expire(Clock::time_point now, HostInput& input) {
  events_.clear();
  decoder_.Expire(now, events_);
  Handle(events_, now, input);
  // Comes after Handle, so that a repeat decoded in this call can extend the hold before its
  // deadline is checked.
  hold_.Expire(now, codes_);
  Deliver(now, input);
}

void TerminalKeyboard::Poll(int fd, HostInput& input) {
  // Done ahead of the interval check, so that pending releases do not wait for the next read.
  if (release_pending_) {
    ReleaseAll(input);
    release_pending_ = false;
  }
  const auto now = input.MachineTime();
  if (now < next_read_) return;
  next_read_ = now + kReadInterval;
  bytes_.clear();
  ReadAvailable(fd, bytes_);
  if (!bytes_.empty()) Feed(bytes_, now, input);
  // Runs even when nothing was read, since the Esc wait and the key hold end by time alone.
  Expire(now, input);
}

void TerminalKeyboard::ReleaseAll(HostInput& input) {
  hold_.ReleaseAll(codes_);
  for (const PcKey k : down_) AppendBreak(codes_, k);
  down_.clear();
  Queue();
  for (int button = 0; button < 3; ++button)
    if (held_buttons_ & (1 << button))
      queue_.Control(kFirstButtonControl + button, false, [button](HostInput& in) { in.MouseButton(button, false); });
  held_buttons_ = 0;
  queue_.DeliverAll(input);
}

}  // namespace quirn::host
