/*
 * Keeps at most one key down, with its modifiers, and appends its make and break codes as presses
 * arrive and deadlines pass.
 */
#include "platform/host/terminal_key_hold.hpp"

namespace quirn::host {

void TerminalKeyHold::Press(const TerminalKey& key, Clock::time_point now, bool same_burst,
                            std::vector<uint8_t>& out) {
  // A repeat only moves the deadline and emits no codes.
  if (held_ && *held_ == key && !same_burst) {
    release_at_ = now + kRepeatGap;
    return;
  }
  ReleaseAll(out);
  if (key.ctrl) AppendMake(out, keys::kLCtrl);
  if (key.alt) AppendMake(out, keys::kLAlt);
  if (key.shift) AppendMake(out, keys::kLShift);
  AppendMake(out, key.key);
  held_ = key;
  release_at_ = now + kTapHold;
}

void TerminalKeyHold::Expire(Clock::time_point now, std::vector<uint8_t>& out) {
  if (held_ && now >= release_at_) ReleaseAll(out);
}

// Breaks come in the reverse order of the makes, so the modifiers enclose the key.
void TerminalKeyHold::ReleaseAll(std::vector<uint8_t>& out) {
  if (!held_) return;
  AppendBreak(out, held_->key);
  if (held_->shift) AppendBreak(out, keys::kLShift);
  if (held_->alt) AppendBreak(out, keys::kLAlt);
  if (held_->ctrl) AppendBreak(out, keys::kLCtrl);
  held_.reset();
}

}  // namespace quirn::host
