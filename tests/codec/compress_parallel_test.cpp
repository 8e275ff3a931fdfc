// The compressor with its match search spread over threads: the same stream as the
// single-threaded one for every text, block size and thread count, and the same dealings with
// the read and write routines.
#include "selfshow/compressor/compress_parallel.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "selfshow/compressor/compress_text.hpp"
#include "tests/codec/codec_fixture.hpp"
#include "tests/codec/reference_compressor.hpp"

namespace quirn::test {
namespace {

// Takes the pipe over and hands it back inside the result, so after a call the recorded reads and
// writes are found in `run.pipe`, not in the caller's moved-from object. A `block` of 0 asks for
// the default size.
CodecRun RunParallel(Pipe pipe, unsigned threads, uint32_t block) {
  CodecRun run;
  run.pipe = std::move(pipe);
  // Must follow the move: the sink has to look at the source that this run reads from, not at the
  // one left behind in the parameter.
  run.pipe.out.source = &run.pipe.in;
  auto work = std::make_unique<uint8_t[]>(selfshow::CompressWorkSize());
  run.result = selfshow::CompressTextParallel(&run.pipe, ReadPipe, WritePipe, work.get(),
                                              threads, block);
  return run;
}

// A nonzero result is reported but does not stop the caller, which still gets whatever was written
// up to then.
std::string CompressParallel(const std::string& text, unsigned threads, uint32_t block) {
  Pipe pipe;
  pipe.in.data = text;
  CodecRun run = RunParallel(std::move(pipe), threads, block);
  EXPECT_EQ(run.result, 0);
  return run.pipe.out.data;
}

// Texts whose first bytes shift from block to block, so that trees change hands between the
// blocks while they hold nodes: a part heavy in one byte, then a part heavy in another.
std::string ShiftingText(size_t part, int parts, uint32_t seed) {
  // `part` counts steps, not bytes: a step adds either one byte or a copy of up to 70, so a part
  // is usually much longer than `part` bytes. The fixed seed makes the text the same on every run.
  std::mt19937 rng(seed);
  std::string text;
  for (int i = 0; i < parts; ++i) {
    const char heavy = static_cast<char>('a' + i % 5);
    for (size_t k = 0; k < part; ++k) {
      const unsigned kind = rng() % 8;
      if (kind < 4) {
        text += heavy;
      } else if (kind < 6 && text.size() > 100) {
        // Distances run from 1 to 4,200, a little past the 4,095 a match can reach, so some copies
        // lie out of range of their source. `substr` stops at the text's end: with `back` 10 and a
        // length of 70, only 10 bytes are added.
        const size_t back = 1 + rng() % std::min<size_t>(text.size(), 4200);
        text += text.substr(text.size() - back, 1 + rng() % 70);
      } else {
        // Gives 'v' to '|', which never collides with the heavy bytes 'a' to 'e'.
        text += static_cast<char>(rng() % 7 + 'v');
      }
    }
  }
  return text;
}

struct ParallelCase {
  const char* name;
  std::string text;
  uint32_t block;  // positions per block; 0 for the default
};
// googletest calls this to print a parameter; the name stands in for a text of many thousand
// bytes.
void PrintTo(const ParallelCase& c, std::ostream* os) { *os << c.name; }

class CompressParallelStreams : public testing::TestWithParam<ParallelCase> {};

TEST_P(CompressParallelStreams, AreTheSingleThreadedStreamForEveryThreadCount) {
  const ParallelCase& c = GetParam();
  const std::string expected = Compress(c.text);
  for (const unsigned threads : {3u, 4u, 8u, 15u}) {
    EXPECT_EQ(CompressParallel(c.text, threads, c.block), expected)
        << threads << " threads, " << c.text.size() << " bytes";
  }
}

// Block sizes that put the block's edges on the ring's wrap, on the dictionary's length and
// past the look-ahead, and texts that end just before, at and just past a block's edge.
INSTANTIATE_TEST_SUITE_P(
    Texts, CompressParallelStreams,
    testing::Values(
        ParallelCase{"EmptyText", "", 1000}, ParallelCase{"OneByte", "q", 1000},
        ParallelCase{"ShorterThanTheLookAhead", "abcabcabcab", 5},
        ParallelCase{"WordsInSmallBlocks", WordText(60000, 21), 1000},
        ParallelCase{"WordsInRingSizedBlocks", WordText(60000, 22), 4162},
        ParallelCase{"WordsInDictionarySizedBlocks", WordText(60000, 23), 4096},
        ParallelCase{"EndsOneBeforeABlockEdge", WordText(3 * 5000 - 1, 24), 5000},
        ParallelCase{"EndsAtABlockEdge", WordText(3 * 5000, 25), 5000},
        ParallelCase{"EndsInTheLookAheadOfABlock", WordText(3 * 5000 + 30, 26), 5000},
        ParallelCase{"EndsOneAfterTheLookAhead", WordText(3 * 5000 + 67, 27), 5000},
        ParallelCase{"RandomBytes", RandomBytes(40000, 28), 3000},
        ParallelCase{"LongRunsOfOneByte", std::string(30000, ' ') + WordText(20000, 29) +
                                              std::string(20000, ' '), 7000},
        ParallelCase{"TreesChangeHands", ShiftingText(9000, 8, 30), 6000},
        ParallelCase{"DefaultBlocksAcrossTheFirstEdge",
                     WordText(selfshow::kSearchBlock + 70000, 31), 0}),
    [](const testing::TestParamInfo<ParallelCase>& info) { return info.param.name; });

// The expected stream comes from the separately written reference, so an error common to the
// threaded and the single-threaded compressor would show up too.
TEST(CompressParallel, MatchesThePlainCompressorOnMixedText) {
  std::mt19937 rng(77);
  for (int round = 0; round < 4; ++round) {
    const std::string mix = MixedText(20000 + rng() % 40000, rng);
    // Blocks of 500 to 9,499 positions: even the shortest mix, 20,000 bytes, spans more than two
    // of them.
    const uint32_t block = 500 + rng() % 9000;
    EXPECT_EQ(CompressParallel(mix, 3, block), ReferenceCompress(mix))
        << mix.size() << " bytes in blocks of " << block;
  }
}

TEST(CompressParallel, ReadsWholeBlocksAndStopsAtAShortOne) {
  for (const size_t size : {size_t{0}, size_t{8192}, size_t{100000}}) {
    Pipe pipe;
    pipe.in.data = WordText(size, 12);
    CodecRun run = RunParallel(std::move(pipe), 4, 20000);
    EXPECT_EQ(run.result, 0);
    // Full reads, then the remainder, even when it is 0: 100,000 bytes give twelve reads of 8,192
    // and one of 1,696, while 8,192 bytes give {8192, 0}, because only a short read ends the
    // input.
    std::vector<int> delivered(size / 8192, 8192);
    delivered.push_back(static_cast<int>(size % 8192));
    EXPECT_EQ(run.pipe.in.delivered, delivered) << size << " bytes";
    EXPECT_EQ(run.pipe.in.asked, std::vector<int>(delivered.size(), 8192));
    // The last write may have another size. Comparing `i + 1` keeps the bound from wrapping round
    // if nothing was written.
    for (size_t i = 0; i + 1 < run.pipe.out.sizes.size(); ++i) EXPECT_EQ(run.pipe.out.sizes[i], 8192);
    EXPECT_EQ(Decompress(run.pipe.out.data), run.pipe.in.data);
  }
  Pipe pipe;
  pipe.in.data = WordText(100000, 13);
  pipe.in.chunk = 5000;
  CodecRun run = RunParallel(std::move(pipe), 4, 20000);
  // One read in all: 5,000 is less than the 8,192 asked for, so it counts as the end although
  // 95,000 bytes remain.
  EXPECT_EQ(run.pipe.in.delivered, std::vector<int>{5000});
  EXPECT_EQ(Decompress(run.pipe.out.data), run.pipe.in.data.substr(0, 5000));
}

TEST(CompressParallel, AFailingRoutineEndsTheRunWithItsResult) {
  // The text takes 25 reads, so each of these calls comes before the input runs out.
  for (const int failing_call : {0, 1, 5, 11}) {
    Pipe pipe;
    pipe.in.data = RandomBytes(200000, 14);
    pipe.in.fail_at_call = failing_call;
    pipe.in.failure = 0x4321;
    CodecRun run = RunParallel(std::move(pipe), 3, 20000);
    EXPECT_EQ(run.result, 0x4321) << "read " << failing_call;
    EXPECT_EQ(run.pipe.in.asked.size(), static_cast<size_t>(failing_call + 1));
  }
  for (const int failing_call : {0, 3}) {
    Pipe pipe;
    // Random bytes hardly shrink, so there are enough full output blocks for the write with index
    // 3 to take place.
    pipe.in.data = RandomBytes(200000, 15);
    pipe.out.fail_at_call = failing_call;
    pipe.out.failure = 6;
    CodecRun run = RunParallel(std::move(pipe), 3, 20000);
    EXPECT_EQ(run.result, 6) << "write " << failing_call;
    EXPECT_EQ(run.pipe.out.sizes.size(), static_cast<size_t>(failing_call + 1));
    // The sink noted the number of reads when its write failed; an equal total at the end shows
    // that none followed, even with searches spread over threads.
    EXPECT_EQ(run.pipe.out.reads_at_failure, static_cast<int>(run.pipe.in.asked.size()))
        << "no read after the failing write";
  }
}

}  // namespace
}  // namespace quirn::test
