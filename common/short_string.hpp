#pragma once
// The length-prefixed string of the programs: one length byte and at most 255 characters of
// 8-bit text. Every way of making one longer cuts it at 255 characters.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quirn {

class ShortString {
 public:
  static constexpr size_t kMaxLength = 255;

  ShortString() = default;
  ShortString(std::string_view s) { Assign(s); }  // NOLINT: implicit, as string literals convert
  ShortString(const char* s) : ShortString(std::string_view(s)) {}

  void Assign(std::string_view s);
  // Appends as much of `s` as fits.
  void Append(std::string_view s);
  void Append(char c) { Append(std::string_view(&c, 1)); }

  size_t Length() const { return len_; }
  bool Empty() const { return len_ == 0; }
  // Sets the length byte; growing exposes whatever the buffer held (zero for a new string).
  void SetLength(size_t n) { len_ = static_cast<uint8_t>(n > kMaxLength ? kMaxLength : n); }
  // 1-based, as the programs index their strings; index 0 is the length byte.
  char At(size_t i) const { return i == 0 ? static_cast<char>(len_) : chars_[i - 1]; }
  char& operator[](size_t i) { return chars_[i - 1]; }  // 1..255
  // Removes `count` characters from position `index` (1-based), as Delete does.
  void Delete(size_t index, size_t count);

  std::string_view View() const { return std::string_view(chars_.data(), len_); }
  std::string Str() const { return std::string(View()); }
  operator std::string_view() const { return View(); }  // NOLINT

  bool operator==(const ShortString& o) const { return View() == o.View(); }
  bool operator==(std::string_view o) const { return View() == o; }
  bool operator==(const char* o) const { return View() == std::string_view(o); }

 private:
  uint8_t len_ = 0;
  std::array<char, kMaxLength> chars_{};
};

ShortString operator+(const ShortString& a, std::string_view b);

}  // namespace quirn
