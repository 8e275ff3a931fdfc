// The tail of a self-viewing executable on any file, as qpack x reads it: the image rule, the
// overlay-information block and the file information. What it locates must lie inside the
// file, and its stream is then decoded without harm.
#include <cstdio>
#include <memory>
#include <string>

#include "tests/fuzz/fuzz_support.hpp"
#include "tools/qpack/self_viewing.hpp"
#include "viewmod/decompress_text.hpp"

namespace {

struct Stream {
  const uint8_t* in;
  size_t size;
  size_t pos;
  size_t written = 0;
};

uint16_t Read(void* user_data, uint8_t* buffer, uint16_t* count) {
  auto& s = *static_cast<Stream*>(user_data);
  const size_t n = std::min<size_t>(s.size - s.pos, *count);
  std::copy(s.in + s.pos, s.in + s.pos + n, buffer);
  s.pos += n;
  *count = static_cast<uint16_t>(n);
  return 0;
}

uint16_t Write(void* user_data, const uint8_t*, uint16_t count) {
  auto& s = *static_cast<Stream*>(user_data);
  s.written += count;
  return s.written > (1u << 20) ? 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quirn::fuzz::Broken;
  if (size == 0) return 0;
  std::FILE* file = ::fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file) return 0;
  std::string error;
  const auto location = quirn::qpack::LocateText(file, error);
  std::fclose(file);
  if (!location) {
    if (error.empty()) Broken("a refusal without a reason");
    return 0;
  }
  if (location->image_size + 22 > size) Broken("a tail located beyond the file's end");
  if (location->text_offset >= size) Broken("a text located beyond the file's end");
  Stream stream{data, size, location->text_offset};
  auto work = std::make_unique<uint8_t[]>(quirn::viewmod::DecompressWorkSize());
  quirn::viewmod::DecompressText(&stream, Read, Write, work.get());
  return 0;
}
