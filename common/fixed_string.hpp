#pragma once
// Text of at most N characters kept in place: the programs' strings where no heap may be used
// (the viewer's messages and status line in both builds). Appending cuts at the capacity.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quirn {

template <size_t N>
class FixedString {
 public:
  static constexpr size_t kCapacity = N;

  FixedString() = default;
  FixedString(std::string_view s) { Append(s); }  // NOLINT: implicit, as string literals convert
  FixedString(const char* s) : FixedString(std::string_view(s)) {}

  FixedString& Append(std::string_view s) {
    for (char c : s) Append(c);
    return *this;
  }
  FixedString& Append(char c) {
    if (len_ < N) chars_[len_++] = c;
    return *this;
  }
  FixedString& operator+=(std::string_view s) { return Append(s); }
  FixedString& operator+=(char c) { return Append(c); }
  void Clear() { len_ = 0; }

  size_t size() const { return len_; }
  bool empty() const { return len_ == 0; }
  const char* data() const { return chars_; }
  char operator[](size_t i) const { return chars_[i]; }
  char& operator[](size_t i) { return chars_[i]; }
  std::string_view View() const { return std::string_view(chars_, len_); }
  operator std::string_view() const { return View(); }  // NOLINT
  const char* begin() const { return chars_; }
  const char* end() const { return chars_ + len_; }

 private:
  size_t len_ = 0;
  char chars_[N] = {};
};

// `value` in decimal, right-aligned in `width` characters with blanks (wider when it needs more),
// as Pascal's Str(value:width) writes it. Returns the characters written into `out`.
std::string_view FormatDecimal(char (&out)[16], int32_t value, int width = 0);
// `value` as `digits` upper-case hex digits with leading zeros.
std::string_view FormatHex(char (&out)[16], uint32_t value, int digits);

}  // namespace quirn
