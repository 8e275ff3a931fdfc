#include "real_pc/key_taps.hpp"

namespace quirn::real_pc {

namespace {

constexpr uint8_t kPrefixE0 = 0xE0, kPrefixE1 = 0xE1;
// The keyboard's answers to commands, which are no keys.
constexpr uint8_t kAcknowledge = 0xFA, kResend = 0xFE;

bool IsPrefix(uint8_t code) { return code == kPrefixE0 || code == kPrefixE1; }
bool IsKey(uint8_t code) { return !IsPrefix(code) && code != kAcknowledge && code != kResend; }

}  // namespace

void KeyTaps::Arrive(uint8_t code, uint32_t) {
  // A full queue (a keyboard far faster than any program) drops the oldest code.
  if (count_ == kCapacity) {
    head_ = static_cast<uint8_t>((head_ + 1) % kCapacity);
    --count_;
  }
  codes_[(head_ + count_) % kCapacity] = code;
  ++count_;
}

bool KeyTaps::Next(uint32_t frame, uint8_t& code) {
  if (count_ == 0) return false;
  // A prefix goes with the code behind it: it waits for it, and for its hold.
  uint8_t key_at = 0;
  while (key_at < count_ && IsPrefix(At(key_at))) ++key_at;
  if (key_at == count_) return false;
  const uint8_t key = At(key_at);
  if (IsKey(key) && (key & 0x80) != 0 && frame - made_at_[key & 0x7F] < kHoldFrames) return false;
  code = At(0);
  head_ = static_cast<uint8_t>((head_ + 1) % kCapacity);
  --count_;
  if (IsKey(code) && (code & 0x80) == 0) made_at_[code] = frame;
  return true;
}

}  // namespace quirn::real_pc
