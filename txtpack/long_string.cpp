/*
 * Builds, moves and edits strings that each own one heap block. Both edits fill a new block with
 * the parts before and after the change and then move it into S, which releases the old one. The
 * heap must hold both blocks for a moment, and a pointer or view into the old characters is stale
 * afterwards.
 */
#include "txtpack/long_string.hpp"

#include <cstring>
#include <utility>

namespace quirn::txtpack {

LongString::LongString(Runtime& rt, uint16_t length) : rt_(&rt) {
  block_ = static_cast<uint8_t*>(rt.GetMem(length + 2u));
  block_[0] = static_cast<uint8_t>(length & 0xFF);
  block_[1] = static_cast<uint8_t>(length >> 8);
}

LongString::LongString(Runtime& rt, std::string_view text) : LongString(rt, static_cast<uint16_t>(text.size())) {
  if (!text.empty()) std::memcpy(Chars(), text.data(), text.size());
}

LongString& LongString::operator=(LongString&& other) noexcept {
  if (this != &other) {
    Release();
    rt_ = other.rt_;
    block_ = std::exchange(other.block_, nullptr);
  }
  return *this;
}

void LongString::Release() {
  if (!block_) return;
  // The size comes from the length bytes in the block itself, so these must not change after
  // GetMem.
  rt_->FreeMem(block_, Length() + 2u);
  block_ = nullptr;
}

void LongDelete(LongString& S, uint16_t Index, uint16_t Count) {
  if (S.IsNull()) return;
  const uint32_t n = S.Length();
  const uint32_t index = Index == 0 ? 1 : Index;
  if (index > n) return;
  uint32_t count = Count;
  // With n = 10, Index 8 and Count 5 the last position would be 12, so count becomes 3 and 7
  // characters remain.
  if (index + count - 1 > n) count = n - index + 1;
  LongString result(*S.runtime(), static_cast<uint16_t>(n - count));
  std::memcpy(result.Chars(), S.Chars(), index - 1);
  std::memcpy(result.Chars() + index - 1, S.Chars() + index - 1 + count, n - (index - 1) - count);
  S = std::move(result);
}

void LongInsertChar(char C, LongString& S, uint16_t Index) {
  if (S.IsNull()) return;
  const uint32_t n = S.Length();
  const uint32_t index = Index == 0 ? 1 : Index;
  // At kMaxLength, n + 1 would wrap to 0 in the 16-bit length.
  if (index > n + 1 || n == LongString::kMaxLength) return;
  LongString result(*S.runtime(), static_cast<uint16_t>(n + 1));
  std::memcpy(result.Chars(), S.Chars(), index - 1);
  result.Chars()[index - 1] = static_cast<uint8_t>(C);
  std::memcpy(result.Chars() + index, S.Chars() + index - 1, n - (index - 1));
  S = std::move(result);
}

}  // namespace quirn::txtpack
