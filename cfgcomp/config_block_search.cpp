#include "cfgcomp/config_block_search.hpp"

namespace quirn::cfgcomp {

PatternScan::PatternScan(std::string_view pattern) : pattern_(pattern) {
  const auto m = static_cast<uint32_t>(pattern.size());
  shift_.fill(m + 1);
  for (uint32_t i = 1; i <= m; ++i) shift_[static_cast<uint8_t>(pattern[i - 1])] = m - i + 1;
  // After a mismatch behind a matching last byte, the window may move up to the last earlier
  // occurrence of that byte in the pattern.
  last_shift_ = m - 1;
  for (uint32_t j = m - 1; j >= 1; --j) {
    if (pattern[j - 1] == pattern[m - 1]) {
      last_shift_ = m - 1 - j;
      break;
    }
  }
}

std::optional<uint32_t> PatternScan::Find(std::span<const uint8_t> data) const {
  const size_t m = pattern_.size();
  const size_t n = data.size();
  if (m == 0 || n < m) return std::nullopt;
  const auto last = static_cast<uint8_t>(pattern_[m - 1]);
  size_t start = 0;
  // The window is data[start, start + m); it may advance only while a byte follows it.
  while (start + m <= n) {
    if (data[start + m - 1] == last) {
      size_t k = m - 1;
      while (k > 0 && data[start + k - 1] == static_cast<uint8_t>(pattern_[k - 1])) --k;
      if (k == 0) return static_cast<uint32_t>(start);
      start += last_shift_;
      if (start + m > n) break;
    }
    if (start + m >= n) break;
    start += shift_[data[start + m]];
  }
  return std::nullopt;
}

}  // namespace quirn::cfgcomp
