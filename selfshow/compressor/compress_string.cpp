/*
 * Runs CompressText over memory: one callback copies from the caller's text, the other appends to
 * a string, both sharing a Buffers through the user pointer.
 */
#include "selfshow/compressor/compress_string.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include "selfshow/compressor/compress_text.hpp"

namespace quirn::selfshow {

namespace {

struct Buffers {
  std::string_view in;
  size_t pos = 0;
  std::string out;
};

uint16_t ReadIn(void* user, uint8_t* buffer, uint16_t* count) {
  auto& b = *static_cast<Buffers*>(user);
  // A 10,000-byte text gives 8,192 bytes, then 1,808; the short count tells CompressText the input
  // has ended.
  const size_t n = std::min<size_t>(*count, b.in.size() - b.pos);
  std::memcpy(buffer, b.in.data() + b.pos, n);
  b.pos += n;
  *count = static_cast<uint16_t>(n);
  return 0;
}

uint16_t WriteOut(void* user, const uint8_t* buffer, uint16_t count) {
  static_cast<Buffers*>(user)->out.append(reinterpret_cast<const char*>(buffer), count);
  return 0;
}

}  // namespace

std::optional<std::string> CompressString(std::string_view text) {
  Buffers b;
  b.in = text;
  b.out.reserve(text.size() / 2);
  auto work = std::make_unique<uint8_t[]>(CompressWorkSize());
  if (CompressText(&b, ReadIn, WriteOut, work.get()) != 0) return std::nullopt;
  // A member is not moved implicitly on return; without std::move the whole stream would be
  // copied.
  return std::move(b.out);
}

}  // namespace quirn::selfshow
