/*
 * Does the copying for the string type; each routine clamps its count first, so the length byte
 * cannot wrap and no copy passes the array's end.
 */
#include "common/short_string.hpp"

#include <algorithm>

namespace quirn {

void ShortString::Assign(std::string_view s) {
  const size_t n = std::min(s.size(), kMaxLength);
  std::copy_n(s.data(), n, chars_.data());
  len_ = static_cast<uint8_t>(n);
}

void ShortString::Append(std::string_view s) {
  const size_t n = std::min(s.size(), kMaxLength - len_);
  std::copy_n(s.data(), n, chars_.data() + len_);
  len_ = static_cast<uint8_t>(len_ + n);
}

void ShortString::Delete(size_t index, size_t count) {
  if (index == 0 || index > len_ || count == 0) return;
  // Deleting 10 characters from position 4 of a 5-character string clamps the count to 5 - 4 + 1 =
  // 2.
  count = std::min(count, len_ - index + 1);
  std::copy(chars_.begin() + static_cast<long>(index - 1 + count), chars_.begin() + len_,
            chars_.begin() + static_cast<long>(index - 1));
  len_ = static_cast<uint8_t>(len_ - count);
}

ShortString operator+(const ShortString& a, std::string_view b) {
  ShortString r = a;
  r.Append(b);
  return r;
}

}  // namespace quirn
