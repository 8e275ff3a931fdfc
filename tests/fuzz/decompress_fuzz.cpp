// The stream decoder on any bytes: it must stay inside its buffers, hand over nothing but what
// it decoded, and agree with the plainly written parser on what the stream says.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "tests/codec/reference_stream.hpp"
#include "tests/fuzz/fuzz_support.hpp"
#include "viewmod/decompress_text.hpp"

namespace {

struct Run {
  const uint8_t* in;
  size_t size;
  size_t pos = 0;
  const uint8_t* work_begin;
  const uint8_t* work_end;
  std::string out;
};

uint16_t Read(void* user_data, uint8_t* buffer, uint16_t* count) {
  auto& r = *static_cast<Run*>(user_data);
  const size_t n = std::min<size_t>(r.size - r.pos, *count);
  std::memcpy(buffer, r.in + r.pos, n);
  r.pos += n;
  *count = static_cast<uint16_t>(n);
  return 0;
}

uint16_t Write(void* user_data, const uint8_t* buffer, uint16_t count) {
  auto& r = *static_cast<Run*>(user_data);
  if (count > quirn::viewmod::kOutputRingSize) quirn::fuzz::Broken("a write larger than the output ring");
  if (buffer < r.work_begin || buffer + count > r.work_end) quirn::fuzz::Broken("a write from outside the work area");
  r.out.append(reinterpret_cast<const char*>(buffer), count);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t work_size = quirn::viewmod::DecompressWorkSize();
  auto work = std::make_unique<uint8_t[]>(work_size);
  Run run{data, size, 0, work.get(), work.get() + work_size, {}};
  const uint16_t result = quirn::viewmod::DecompressText(&run, Read, Write, work.get());

  // The decoder may read up to three zero bytes of fill behind the last block.
  const std::string stream(quirn::fuzz::AsText(data, size));
  const quirn::test::ParsedStream parsed = quirn::test::ParseStream(stream, 3);
  if (parsed.ended) {
    if (result != 0) quirn::fuzz::Broken("a complete stream not decoded as complete");
    if (run.out != parsed.text) quirn::fuzz::Broken("a complete stream decoded to another text");
  } else if (parsed.before_start) {
    if (result != quirn::viewmod::kStreamDamaged) quirn::fuzz::Broken("a match before the start not reported");
  } else if (result != quirn::viewmod::kInputEnded) {
    quirn::fuzz::Broken("a stream cut short not reported as such");
  }
  if (run.out.size() > parsed.text.size() || parsed.text.compare(0, run.out.size(), run.out) != 0)
    quirn::fuzz::Broken("handed over bytes the stream does not hold");
  return 0;
}
