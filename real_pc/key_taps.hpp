#pragma once
// Keys let go at once, as a program that sends keys (xdotool's `key`) lets them go, are held
// down for three frames (43 ms at 70 Hz), as the host build's displays hold them: a program that
// looks at its keys once a frame sees such a tap. A break code that comes sooner after its
// key's make code waits, and every code behind it waits with it, so their order stays; a prefix
// (E0h, E1h) waits for the code it belongs to. Codes are counted in frames (vertical retraces).
#include <cstdint>

namespace quirn::real_pc {

class KeyTaps {
 public:
  // A code from the keyboard; `frame` is the frame count now.
  void Arrive(uint8_t code, uint32_t frame);
  // The next code that may go to the program now, false when none.
  bool Next(uint32_t frame, uint8_t& code);
  bool Empty() const { return count_ == 0; }

  static constexpr uint32_t kHoldFrames = 3;

 private:
  static constexpr uint8_t kCapacity = 32;
  uint8_t At(uint8_t i) const { return codes_[(head_ + i) % kCapacity]; }

  uint8_t codes_[kCapacity] = {};
  uint8_t head_ = 0;
  uint8_t count_ = 0;
  // The frame at which each key's make code last went to the program.
  uint32_t made_at_[128] = {};
};

}  // namespace quirn::real_pc
