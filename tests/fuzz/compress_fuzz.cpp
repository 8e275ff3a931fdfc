// The compressor on any text: its stream must be the plain second compressor's byte for byte,
// and the threaded compressor's, parse as well-formed items, and decode back to the text.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "selfshow/compressor/compress_parallel.hpp"
#include "selfshow/compressor/compress_text.hpp"
#include "tests/codec/reference_compressor.hpp"
#include "tests/codec/reference_stream.hpp"
#include "tests/fuzz/fuzz_support.hpp"
#include "viewmod/decompress_text.hpp"

namespace {

struct Pipe {
  std::string in;
  size_t pos = 0;
  size_t chunk = 8192;
  std::string out;
};

uint16_t Read(void* user_data, uint8_t* buffer, uint16_t* count) {
  auto& p = *static_cast<Pipe*>(user_data);
  // The smallest of what is left, what the caller asks for and the chunk: with 20000 bytes and
  // requests of at least 8192, the reads give 8192, 8192 and 3616. After that n is 0, so the end
  // of input shows as a zero count, not as an error result.
  const size_t n = std::min({p.in.size() - p.pos, size_t{*count}, p.chunk});
  std::memcpy(buffer, p.in.data() + p.pos, n);
  p.pos += n;
  *count = static_cast<uint16_t>(n);
  return 0;
}

uint16_t Write(void* user_data, const uint8_t* buffer, uint16_t count) {
  static_cast<Pipe*>(user_data)->out.append(reinterpret_cast<const char*>(buffer), count);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quirn::fuzz::Broken;
  const std::string text(quirn::fuzz::AsText(data, size));
  Pipe pack{text, 0, 8192, {}};
  auto work = std::make_unique<uint8_t[]>(quirn::selfshow::CompressWorkSize());
  if (quirn::selfshow::CompressText(&pack, Read, Write, work.get()) != 0) Broken("the compressor failed");
  if (pack.out != quirn::test::ReferenceCompress(text)) Broken("stream differs from the plain compressor's");

  // The search spread over threads, in blocks small enough that any input of a few bytes
  // crosses block edges: block size and thread count come from the input's length.
  Pipe spread{text, 0, 8192, {}};
  const auto block = static_cast<uint32_t>(1 + size / (2 + size % 3));
  const unsigned threads = 2 + static_cast<unsigned>(size % 5);
  if (quirn::selfshow::CompressTextParallel(&spread, Read, Write, work.get(), threads, block) != 0) {
    Broken("the threaded compressor failed");
  }
  if (spread.out != pack.out) Broken("threaded stream differs from the single-threaded one");

  const quirn::test::ParsedStream parsed = quirn::test::ParseStream(pack.out);
  if (!parsed.ended || parsed.before_start || parsed.text != text) Broken("stream does not parse back to the text");

  Pipe unpack{pack.out, 0, 8192, {}};
  auto decode_work = std::make_unique<uint8_t[]>(quirn::viewmod::DecompressWorkSize());
  if (quirn::viewmod::DecompressText(&unpack, Read, Write, decode_work.get()) != 0) Broken("decoder refused the stream");
  if (unpack.out != text) Broken("stream decodes to another text");
  return 0;
}
