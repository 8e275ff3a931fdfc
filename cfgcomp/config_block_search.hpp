#pragma once
// The scan for the configuration block's magic: one pass over the data with a 256-entry shift
// table keyed by the byte just after the window.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quirn::cfgcomp {

class PatternScan {
 public:
  explicit PatternScan(std::string_view pattern);
  // The lowest position at which the pattern stands in `data`.
  std::optional<uint32_t> Find(std::span<const uint8_t> data) const;

  uint32_t Shift(uint8_t byte) const { return shift_[byte]; }
  uint32_t LastShift() const { return last_shift_; }

 private:
  std::string_view pattern_;
  std::array<uint32_t, 256> shift_{};
  uint32_t last_shift_ = 0;
};

}  // namespace quirn::cfgcomp
