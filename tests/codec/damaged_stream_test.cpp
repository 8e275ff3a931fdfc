// Damaged and foreign streams: the decoder must end, stay inside its buffers and agree with
// the plainly written parser on what such a stream says.
#include <gtest/gtest.h>

#include <random>

#include "tests/codec/codec_fixture.hpp"
#include "tests/codec/reference_stream.hpp"
#include "viewmod/decompress_text.hpp"

namespace quirn::test {
namespace {

// The decoder reads up to 3 zero bytes of fill behind the last block; the parser is given
// the same fill.
void ExpectSameVerdict(const std::string& stream, const std::string& what) {
  Pipe pipe;
  pipe.in.data = stream;
  const CodecRun run = RunDecompress(std::move(pipe));
  const ParsedStream parsed = ParseStream(stream, 3);
  for (int size : run.pipe.out.sizes) ASSERT_LE(size, viewmod::kOutputRingSize) << what;
  if (parsed.ended) {
    ASSERT_EQ(run.result, 0) << what;
    ASSERT_EQ(run.pipe.out.data, parsed.text) << what;
  } else if (parsed.before_start) {
    ASSERT_EQ(run.result, viewmod::kStreamDamaged) << what;
  } else {
    ASSERT_EQ(run.result, viewmod::kInputEnded) << what;
  }
  // Whatever was handed over agrees with the parser's text as far as both go.
  const size_t common = std::min(run.pipe.out.data.size(), parsed.text.size());
  ASSERT_EQ(run.pipe.out.data.substr(0, common), parsed.text.substr(0, common)) << what;
}

TEST(DamagedStream, RandomBytesAreDecodedLikeTheParserReadsThem) {
  std::mt19937 rng(21);
  for (int round = 0; round < 400; ++round) {
    const size_t size = rng() % 3000;
    ExpectSameVerdict(RandomBytes(size, rng()), "random stream of " + std::to_string(size));
    if (HasFatalFailure()) return;
  }
}

TEST(DamagedStream, MutatedStreamsAreDecodedLikeTheParserReadsThem) {
  const std::string good = Compress(WordText(12000, 22));
  std::mt19937 rng(23);
  for (int round = 0; round < 400; ++round) {
    std::string stream = good;
    const int kind = round % 4;
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      const size_t at = rng() % stream.size();
      if (kind == 0) stream[at] = static_cast<char>(stream[at] ^ (1 << (rng() % 8)));
      if (kind == 1) stream[at] = static_cast<char>(rng());
      if (kind == 2) stream.erase(at, 1 + rng() % 8);
      if (kind == 3) stream.insert(at, 1 + rng() % 8, static_cast<char>(rng()));
      if (stream.empty()) break;
    }
    ExpectSameVerdict(stream, "mutation round " + std::to_string(round));
    if (HasFatalFailure()) return;
  }
}

TEST(DamagedStream, ForeignDataLongerThanABlockEnds) {
  for (const std::string& data :
       {std::string(50000, '\0'), std::string(50000, '\xFF'), WordText(50000, 24)}) {
    ExpectSameVerdict(data, "foreign data");
  }
}

}  // namespace
}  // namespace quirn::test
