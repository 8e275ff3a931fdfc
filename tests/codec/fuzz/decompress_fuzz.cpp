// libFuzzer target: every input is decoded as a stream, which must end without touching
// anything outside the decoder's buffers, and is compressed as a text, which must come back
// unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "selfshow/compress_text.hpp"
#include "viewmod/decompress_text.hpp"

namespace {

struct Memory {
  Memory(const uint8_t* d, size_t n) : data(d), size(n) {}
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  std::string out;
};

uint16_t Read(void* user_data, uint8_t* buffer, uint16_t* count) {
  auto& m = *static_cast<Memory*>(user_data);
  const size_t n = m.size - m.pos < *count ? m.size - m.pos : *count;
  std::memcpy(buffer, m.data + m.pos, n);
  m.pos += n;
  *count = static_cast<uint16_t>(n);
  return 0;
}

uint16_t Write(void* user_data, const uint8_t* buffer, uint16_t count) {
  auto& m = *static_cast<Memory*>(user_data);
  m.out.append(reinterpret_cast<const char*>(buffer), count);
  // Damaged streams may describe long texts; a bound keeps each run short.
  return m.out.size() > (1u << 20) ? 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    Memory stream{data, size};
    auto work = std::make_unique<uint8_t[]>(quirn::viewmod::DecompressWorkSize());
    quirn::viewmod::DecompressText(&stream, Read, Write, work.get());
  }
  Memory text{data, size};
  auto work = std::make_unique<uint8_t[]>(quirn::selfshow::CompressWorkSize());
  if (quirn::selfshow::CompressText(&text, Read, Write, work.get()) != 0) std::abort();
  const std::string packed = text.out;
  Memory stream{reinterpret_cast<const uint8_t*>(packed.data()), packed.size()};
  auto decode_work = std::make_unique<uint8_t[]>(quirn::viewmod::DecompressWorkSize());
  if (quirn::viewmod::DecompressText(&stream, Read, Write, decode_work.get()) != 0) std::abort();
  if (stream.out.size() != size || std::memcmp(stream.out.data(), data, size) != 0) std::abort();
  return 0;
}
