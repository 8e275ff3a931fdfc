#pragma once
// The heap string in which a text line travels: a 16-bit length followed by that many
// characters, in one heap block of exactly length + 2 bytes. A null string is no line at all;
// an empty line is a string of length 0.
#include <cstdint>
#include <string_view>

#include "common/far_bytes.hpp"
#include "common/program_runtime.hpp"

namespace quirn::txtpack {

class LongString {
 public:
  static constexpr uint32_t kMaxLength = 65535;

  LongString() = default;
  // Takes a block of Length + 2 bytes from the run-time's heap (run-time error 203 when there
  // is none) and fills it with `text`, which must be at most kMaxLength characters.
  LongString(Runtime& rt, std::string_view text);
  // A string of `length` characters whose contents the caller fills in through Bytes().
  LongString(Runtime& rt, uint16_t length);
  ~LongString() { Release(); }
  LongString(LongString&& other) noexcept : rt_(other.rt_), block_(other.block_) { other.block_ = FarBytes(); }
  LongString& operator=(LongString&& other) noexcept;
  LongString(const LongString&) = delete;
  LongString& operator=(const LongString&) = delete;

  // Gives the block back to the heap with its exact size; the string becomes null.
  void Release();

  bool IsNull() const { return block_.IsNull(); }
  uint16_t Length() const {
    return IsNull() ? 0 : static_cast<uint16_t>(block_[0] | (block_[1] << 8));
  }
  // 1-based, as the packer indexes its lines.
  uint8_t At(uint16_t i) const { return block_[1u + i]; }
  void Set(uint16_t i, uint8_t c) { block_.Put(1u + i, c); }
  // The characters, from index 0.
  FarBytes Bytes() const { return block_ + 2; }
#ifndef QUIRN_DOS
  // The host's plain views of the characters.
  uint8_t* Chars() { return Bytes().Near(); }
  std::string_view View() const {
    return IsNull() ? std::string_view() : std::string_view(reinterpret_cast<const char*>(Bytes().Near()), Length());
  }
#endif
  Runtime* runtime() const { return rt_; }

 private:
  Runtime* rt_ = nullptr;
  FarBytes block_;
};

// Removes `Count` characters from `Index` on (1-based; 0 counts as 1), cutting Count at the end
// of the string. An Index beyond the length, or a null string, changes nothing. The result is
// a new block; the old one is released.
void LongDelete(LongString& S, uint16_t Index, uint16_t Count);

// Inserts `C` before position `Index` (1-based; 0 counts as 1; length + 1 appends). An Index
// beyond length + 1, a null string or a string already kMaxLength long changes nothing. The
// result is a new block; the old one is released.
void LongInsertChar(char C, LongString& S, uint16_t Index);

}  // namespace quirn::txtpack
