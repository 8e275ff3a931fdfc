/*
 * Builds and edits length-prefixed strings on the run-time's heap. Both edits copy the kept pieces
 * into a fresh string and move it into S, so the old and new blocks briefly exist together.
 */
#include "txtpack/line_reader/long_string.hpp"

#include <utility>

namespace quirn::txtpack {

LongString::LongString(Runtime& rt, uint16_t length) : rt_(&rt) {
  block_ = rt::GetMem(rt, length + 2u);
  block_.Put(0, static_cast<uint8_t>(length & 0xFF));
  block_.Put(1, static_cast<uint8_t>(length >> 8));
}

LongString::LongString(Runtime& rt, std::string_view text) : LongString(rt, static_cast<uint16_t>(text.size())) {
  CopyFromNear(Bytes(), reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

LongString& LongString::operator=(LongString&& other) noexcept {
  if (this != &other) {
    // The old block must go back through the old rt_, so this comes before both members are
    // replaced.
    Release();
    rt_ = other.rt_;
    block_ = std::exchange(other.block_, FarBytes());
  }
  return *this;
}

void LongString::Release() {
  if (IsNull()) return;
  rt::FreeMem(*rt_, block_, Length() + 2u);
  block_ = FarBytes();
}

void LongDelete(LongString& S, uint16_t Index, uint16_t Count) {
  if (S.IsNull()) return;
  const uint32_t n = S.Length();
  const uint32_t index = Index == 0 ? 1 : Index;
  if (index > n) return;
  uint32_t count = Count;
  // With n = 5, index = 4 and count = 9, 12 > 5 cuts count to 2 and characters 1 to 3 remain.
  if (index + count - 1 > n) count = n - index + 1;
  LongString result(*S.runtime(), static_cast<uint16_t>(n - count));
  CopyFar(result.Bytes(), S.Bytes(), index - 1);
  CopyFar(result.Bytes() + (index - 1), S.Bytes() + (index - 1 + count), n - (index - 1) - count);
  S = std::move(result);
}

void LongInsertChar(char C, LongString& S, uint16_t Index) {
  if (S.IsNull()) return;
  const uint32_t n = S.Length();
  const uint32_t index = Index == 0 ? 1 : Index;
  if (index > n + 1 || n == LongString::kMaxLength) return;
  LongString result(*S.runtime(), static_cast<uint16_t>(n + 1));
  CopyFar(result.Bytes(), S.Bytes(), index - 1);
  result.Bytes().Put(index - 1, static_cast<uint8_t>(C));
  // For "abd" and index 3, two characters are copied, C lands at offset 2 and "d" moves to offset
  // 3.
  CopyFar(result.Bytes() + index, S.Bytes() + (index - 1), n - (index - 1));
  S = std::move(result);
}

}  // namespace quirn::txtpack
