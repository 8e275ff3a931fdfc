// The compressor: its parse, its calls of the read and write routines, its failures and its
// work area.
#include "selfshow/compressor/compress_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/codec/codec_fixture.hpp"
#include "tests/codec/reference_compressor.hpp"
#include "tests/codec/reference_stream.hpp"

namespace quirn::test {
namespace {

TEST(CompressText, RunOfEqualBytesIsOneLiteralAndMatchesAtDistanceOne) {
  const std::string stream = Compress(std::string(20000, 'x'));
  EXPECT_EQ(stream.size(), 419u);
  const ParsedStream parsed = ParseStream(stream);
  ASSERT_TRUE(parsed.ended);
  ASSERT_EQ(parsed.items.size(), 1u + 298 + 1 + 1);
  EXPECT_EQ(parsed.items.front().symbol, 'x');
  for (size_t i = 1; i < parsed.items.size() - 1; ++i) {
    EXPECT_EQ(parsed.items[i].length, i < 299 ? 67 : 33) << "item " << i;
    EXPECT_EQ(parsed.items[i].position, 0) << "item " << i;
  }
  EXPECT_EQ(parsed.items.back().position, 4095);
}

// Text positions covered by each item.
std::vector<size_t> ItemStarts(const ParsedStream& parsed) {
  std::vector<size_t> starts;
  size_t at = 0;
  for (const StreamItem& item : parsed.items) {
    starts.push_back(at);
    at += item.symbol < 256 ? 1 : static_cast<size_t>(item.length);
  }
  return starts;
}

TEST(CompressText, FindsARepeatAtTheGreatestDistanceButNotOneFurther) {
  for (const size_t distance : {4095u, 4096u}) {
    std::string text = RandomBytes(distance, 99);
    text += text.substr(0, 20);
    const ParsedStream parsed = ParseStream(Compress(text));
    ASSERT_TRUE(parsed.ended);
    EXPECT_EQ(parsed.text, text);
    const std::vector<size_t> starts = ItemStarts(parsed);
    const auto it = std::find(starts.begin(), starts.end(), distance);
    ASSERT_NE(it, starts.end()) << "no item starts at the repeat";
    const StreamItem& item = parsed.items[static_cast<size_t>(it - starts.begin())];
    if (distance == 4095) {
      EXPECT_EQ(item.length, 20);
      EXPECT_EQ(item.position, 4094);
    } else {
      EXPECT_LT(item.symbol, 256) << "a match reached 4096 bytes back";
    }
  }
}

// Random filler with strings planted at given offsets, each behind a byte of its own so that
// no match can start before it.
std::string Planted(size_t size, const std::vector<std::pair<size_t, std::string>>& strings) {
  std::string text = RandomBytes(size, 41);
  char marker = '\xE0';
  for (const auto& [at, s] : strings) {
    text[at - 1] = marker++;
    text.replace(at, s.size(), s);
  }
  return text;
}

struct TieCase {
  const char* name;
  std::string text;
  size_t at;  // text offset of the item to look at
  int length;
  int position;
};
void PrintTo(const TieCase& c, std::ostream* os) { *os << c.name; }

class CompressTies : public testing::TestWithParam<TieCase> {};

// Of equally long matches met on the search path, the one nearest behind the current byte.
TEST_P(CompressTies, TakesTheNearestOfEquallyLongMatches) {
  const TieCase& c = GetParam();
  const ParsedStream parsed = ParseStream(Compress(c.text));
  ASSERT_TRUE(parsed.ended);
  ASSERT_EQ(parsed.text, c.text);
  const std::vector<size_t> starts = ItemStarts(parsed);
  const auto it = std::find(starts.begin(), starts.end(), c.at);
  ASSERT_NE(it, starts.end());
  const StreamItem& item = parsed.items[static_cast<size_t>(it - starts.begin())];
  EXPECT_EQ(item.length, c.length);
  EXPECT_EQ(item.position, c.position);
}

const std::string kLong1 = "QRS1" + std::string(63, '#');

INSTANTIATE_TEST_SUITE_P(
    Candidates, CompressTies,
    testing::Values(
        // The nearer one lies deeper on the path.
        TieCase{"NearerBelow", Planted(800, {{100, "QRS1"}, {300, "QRS2"}, {500, "QRS3"}}), 500, 3,
                199},
        // A repeated 67-byte string took the older one's place, so the nearer is met first.
        TieCase{"NearerAbove",
                Planted(800, {{100, kLong1}, {300, "QRS2"}, {500, kLong1}, {700, "QRS3"}}), 700, 3,
                199},
        // Past the ring's wrap: a position below the current one is nearer than any above it.
        TieCase{"AcrossTheWrap", Planted(4400, {{200, "QRS1"}, {4170, "QRS2"}, {4250, "QRS3"}}),
                4250, 3, 79},
        TieCase{"BothAboveTheWrap", Planted(4400, {{200, "QRS1"}, {4100, "QRS2"}, {4250, "QRS3"}}),
                4250, 3, 149}),
    [](const testing::TestParamInfo<TieCase>& info) { return info.param.name; });

// Greedy parse: every item is as long as the longest match within the last 4,095 bytes.
TEST(CompressText, TakesTheLongestMatchAtEveryStep) {
  for (const std::string& text : {WordText(30000, 1), RandomBytes(3000, 2) + RandomBytes(3000, 2),
                                  std::string("ab") + std::string(300, 'a'),
                                  WordText(9000, 3).substr(0, 4200) + WordText(9000, 3)}) {
    const ParsedStream parsed = ParseStream(Compress(text));
    ASSERT_TRUE(parsed.ended);
    ASSERT_EQ(parsed.text, text);
    const std::vector<size_t> starts = ItemStarts(parsed);
    for (size_t i = 0; i + 1 < parsed.items.size(); ++i) {
      const size_t at = starts[i];
      const size_t limit = std::min<size_t>(67, text.size() - at);
      size_t longest = 0;
      for (size_t from = at > 4095 ? at - 4095 : 0; from < at; ++from) {
        size_t n = 0;
        while (n < limit && text[from + n] == text[at + n]) ++n;
        longest = std::max(longest, n);
      }
      const StreamItem& item = parsed.items[i];
      if (longest < 3) {
        ASSERT_LT(item.symbol, 256) << "at " << at;
      } else {
        ASSERT_EQ(static_cast<size_t>(item.length), longest) << "at " << at;
      }
    }
  }
}

// The same bytes as the plain compressor on inputs of every kind: text, random bytes, runs,
// and mixtures of repeats near and far, across the ring's wrap and past the first halving of
// the code's counts.
TEST(CompressText, WritesTheSameStreamAsThePlainCompressor) {
  std::mt19937 rng(42);
  std::vector<std::string> inputs = {WordText(150000, 51), RandomBytes(20000, 52),
                                     std::string(9000, 'z') + WordText(9000, 53)};
  for (int round = 0; round < 12; ++round) {
    const std::string mix = MixedText(1 + rng() % 30000, rng);
    inputs.push_back(mix);
  }
  for (const std::string& text : inputs) {
    ASSERT_EQ(Compress(text), ReferenceCompress(text)) << "input of " << text.size() << " bytes";
  }
}

TEST(CompressText, RandomBytesGrowOnlySlightly) {
  const std::string text = RandomBytes(5000, 5);
  const std::string stream = Compress(text);
  EXPECT_GT(stream.size(), 5000u);
  EXPECT_LT(stream.size(), 5200u);
  EXPECT_EQ(Decompress(stream), text);
}

struct CallCase {
  const char* name;
  size_t input_size;
  std::vector<int> delivered;  // by each read call, all of which ask for 8,192
  size_t write_calls;
};
void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }

class CompressCalls : public testing::TestWithParam<CallCase> {};

TEST_P(CompressCalls, ReadsAndWritesWholeBlocks) {
  const CallCase& c = GetParam();
  Pipe pipe;
  pipe.in.data = WordText(c.input_size, 11);
  CodecRun run = RunCompress(std::move(pipe));
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.pipe.in.delivered, c.delivered);
  EXPECT_EQ(run.pipe.in.asked, std::vector<int>(c.delivered.size(), 8192));
  ASSERT_EQ(run.pipe.out.sizes.size(), c.write_calls);
  for (size_t i = 0; i + 1 < c.write_calls; ++i) EXPECT_EQ(run.pipe.out.sizes[i], 8192);
  EXPECT_EQ(Decompress(run.pipe.out.data), run.pipe.in.data);
}

std::vector<int> Blocks(int full, int last) {
  std::vector<int> counts(static_cast<size_t>(full), 8192);
  counts.push_back(last);
  return counts;
}

INSTANTIATE_TEST_SUITE_P(
    EdgeSizes, CompressCalls,
    testing::Values(CallCase{"Empty", 0, {0}, 1}, CallCase{"Small", 100, {100}, 1},
                    CallCase{"OneBlock", 8192, {8192, 0}, 1},
                    CallCase{"BlockAndOneByte", 8193, {8192, 1}, 1},
                    // A stream of 8,193 bytes: the end marker runs past byte 8,191 into the
                    // overflow bytes with no call left to flush, so one final block holds all.
                    CallCase{"FinalBlockIntoTheOverflow", 25560, Blocks(3, 984), 1},
                    // The word text shrinks to under a third: 7 full blocks and the rest.
                    CallCase{"ManyBlocks", 200000, Blocks(24, 3392), 8}),
    [](const testing::TestParamInfo<CallCase>& info) { return info.param.name; });

TEST(CompressText, AShortReadEndsTheInput) {
  Pipe pipe;
  pipe.in.data = WordText(20000, 4);
  pipe.in.chunk = 5000;
  CodecRun run = RunCompress(std::move(pipe));
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.pipe.in.delivered, std::vector<int>{5000});
  EXPECT_EQ(Decompress(run.pipe.out.data), run.pipe.in.data.substr(0, 5000));
}

TEST(CompressText, AFailingReadEndsTheRunWithItsResult) {
  for (const int failing_call : {0, 1, 3}) {
    Pipe pipe;
    pipe.in.data = RandomBytes(100000, 6);
    pipe.in.fail_at_call = failing_call;
    pipe.in.failure = 0x1234;
    CodecRun run = RunCompress(std::move(pipe));
    EXPECT_EQ(run.result, 0x1234);
    EXPECT_EQ(run.pipe.in.asked.size(), static_cast<size_t>(failing_call + 1));
    // Random bytes fill about one output block per input block; the last is never written.
    EXPECT_LE(run.pipe.out.sizes.size(), static_cast<size_t>(failing_call));
    for (int size : run.pipe.out.sizes) EXPECT_EQ(size, 8192);
  }
}

TEST(CompressText, AFailingWriteEndsTheRunWithoutFurtherReads) {
  for (const int failing_call : {0, 2}) {
    Pipe pipe;
    pipe.in.data = RandomBytes(100000, 7);
    pipe.out.fail_at_call = failing_call;
    pipe.out.failure = 7;
    CodecRun run = RunCompress(std::move(pipe));
    EXPECT_EQ(run.result, 7);
    EXPECT_EQ(run.pipe.out.sizes.size(), static_cast<size_t>(failing_call + 1));
    EXPECT_EQ(run.pipe.out.reads_at_failure, static_cast<int>(run.pipe.in.asked.size()));
    EXPECT_LT(run.pipe.in.pos, run.pipe.in.data.size());
  }
  Pipe pipe;
  pipe.out.fail_at_call = 0;
  pipe.out.failure = 9;
  EXPECT_EQ(RunCompress(std::move(pipe)).result, 9) << "the final block's write";
}

TEST(CompressText, OutputDoesNotDependOnTheWorkAreaOrItsAlignment) {
  ASSERT_EQ(selfshow::CompressWorkSize(), 50641);
  const std::string text = WordText(70000, 8);
  const std::string expected = Compress(text);
  for (int misalign = 0; misalign < 16; ++misalign) {
    Pipe pipe;
    pipe.in.data = text;
    CodecRun run = RunCompress(std::move(pipe), misalign, static_cast<uint8_t>(misalign * 37));
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.pipe.out.data, expected) << "misalign " << misalign;
  }
}

}  // namespace
}  // namespace quirn::test
