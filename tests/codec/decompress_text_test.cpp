// The decoder: round trips, its output ring's hand-overs, its input blocks and its failures.
#include "viewmod/decompress_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "selfshow/compressor/stream_writer.hpp"
#include "tests/codec/codec_fixture.hpp"
#include "tests/codec/reference_stream.hpp"

namespace quirn::test {
namespace {

TEST(DecompressText, RestoresTextsOfEverySize) {
  for (const size_t size : {1u, 2u, 3u, 66u, 67u, 68u, 4095u, 4096u, 4161u, 4162u, 4163u, 8324u,
                            8325u, 65535u, 300000u}) {
    for (const std::string& text :
         {WordText(size, static_cast<uint32_t>(size)),
          RandomBytes(size, static_cast<uint32_t>(size)), std::string(size, '\0')}) {
      uint16_t result = 1;
      ASSERT_EQ(Decompress(Compress(text), &result), text) << "size " << size;
      EXPECT_EQ(result, 0);
    }
  }
}

struct RingCase {
  size_t text_size;
  std::vector<int> handed_over;
};
void PrintTo(const RingCase& c, std::ostream* os) { *os << c.text_size << " bytes"; }

class DecompressRing : public testing::TestWithParam<RingCase> {};

TEST_P(DecompressRing, HandsOverAFullRingAndTheRestAtTheEnd) {
  Pipe pipe;
  pipe.in.data = Compress(WordText(GetParam().text_size, 3));
  CodecRun run = RunDecompress(std::move(pipe));
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.pipe.out.sizes, GetParam().handed_over);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DecompressRing,
                         testing::Values(RingCase{0, {}}, RingCase{100, {100}},
                                         RingCase{4162, {4162}}, RingCase{4163, {4162, 1}},
                                         RingCase{8324, {4162, 4162}},
                                         RingCase{8325, {4162, 4162, 1}}));

TEST(DecompressText, ReadsWholeBlocksUntilAShortOne) {
  const std::string text = RandomBytes(30000, 12);  // a stream of a little over 30,000 bytes
  Pipe pipe;
  pipe.in.data = Compress(text);
  const int last = static_cast<int>(pipe.in.data.size() % 8192);
  CodecRun run = RunDecompress(std::move(pipe));
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.pipe.in.asked, std::vector<int>(4, 8192));
  EXPECT_EQ(run.pipe.in.delivered, (std::vector<int>{8192, 8192, 8192, last}));
  EXPECT_EQ(run.pipe.out.data, text);
}

TEST(DecompressText, AStreamCutShortEndsWithInputEnded) {
  const std::string text = WordText(20000, 13);
  const std::string stream = Compress(text);
  for (size_t cut = 0; cut < stream.size(); ++cut) {
    uint16_t result = 0;
    const std::string out = Decompress(stream.substr(0, cut), &result);
    // Zero fill behind the cut may still decode to a match reaching before the start.
    ASSERT_TRUE(result == viewmod::kInputEnded || result == viewmod::kStreamDamaged)
        << "cut at " << cut << ": " << result;
  }
}

TEST(DecompressText, RoutineFailuresEndTheRunWithTheirResult) {
  const std::string stream = Compress(RandomBytes(40000, 14));
  for (const int call : {0, 2}) {
    Pipe pipe;
    pipe.in.data = stream;
    pipe.in.fail_at_call = call;
    pipe.in.failure = 0x55;
    CodecRun run = RunDecompress(std::move(pipe));
    EXPECT_EQ(run.result, 0x55);
    EXPECT_EQ(run.pipe.in.asked.size(), static_cast<size_t>(call + 1));

    pipe = Pipe{};
    pipe.in.data = stream;
    pipe.out.fail_at_call = call;
    pipe.out.failure = 0x66;
    run = RunDecompress(std::move(pipe));
    EXPECT_EQ(run.result, 0x66);
    EXPECT_EQ(run.pipe.out.sizes.size(), static_cast<size_t>(call + 1));
  }
}

TEST(DecompressText, WorksInAnyPlaceOfItsWorkArea) {
  ASSERT_EQ(viewmod::DecompressWorkSize(), 16885);
  const std::string text = WordText(50000, 15);
  const std::string stream = Compress(text);
  for (int misalign = 0; misalign < 16; ++misalign) {
    Pipe pipe;
    pipe.in.data = stream;
    CodecRun run = RunDecompress(std::move(pipe), misalign, static_cast<uint8_t>(misalign * 53));
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.pipe.out.data, text) << "misalign " << misalign;
  }
}

// Writes a stream of the given items straight through the encoder's bit layer.
struct HandStream {
  Pipe pipe;
  selfshow::StreamWriter writer;
  selfshow::CodeModel model;
  int longest_code = 0;
  size_t bits = 0;  // bits written so far

  HandStream() {
    selfshow::StartOutput(writer, WritePipe, &pipe);
    selfshow::StartModel(model);
  }
  void Symbol(int s) {
    longest_code = std::max(longest_code, selfshow::CodeLength(model, s));
    bits += static_cast<size_t>(selfshow::CodeLength(model, s));
    ASSERT_EQ(selfshow::EncodeSymbol(writer, model, s), 0);
  }
  void Match(int length, unsigned d) {
    Symbol(length + 253);
    bits += selfshow::kPositionCode[d >> 6].length + 6u;
    ASSERT_EQ(selfshow::EncodePosition(writer, d), 0);
  }
  std::string Finish() {
    Match(3, 4095);
    EXPECT_EQ(selfshow::FinishOutput(writer), 0);
    return pipe.out.data;
  }
};

TEST(DecompressText, RefusesAMatchBeforeTheStartOfTheText) {
  for (const unsigned d : {0u, 2u, 4094u}) {
    HandStream hand;
    hand.Symbol('a');
    hand.Symbol('b');
    hand.Match(3, d);
    uint16_t result = 0;
    Decompress(hand.Finish(), &result);
    EXPECT_EQ(result, d < 2 ? 0 : viewmod::kStreamDamaged) << "d " << d;
  }
}

// The deepest tree that counts below the first halving allow: the 312 symbols never seen
// form a subtree of weight 312, and each further symbol is counted just more often than the
// subtree it will pair with, so the tree grows one level per symbol (weights 313, 314, 626,
// 940, ... in the way of the Fibonacci numbers). The unseen symbols then sit 17 or 18 levels
// deep: codes longer than 16 bits, which both sides must carry whole.
TEST(DecompressText, CarriesCodesLongerThanSixteenBits) {
  HandStream hand;
  std::string text;
  const int occurrences[] = {312, 313, 625, 939, 1565, 2505, 4071, 6577, 10649};
  for (int symbol = 0; symbol < 9; ++symbol) {
    for (int k = 0; k < occurrences[symbol]; ++k) {
      hand.Symbol(symbol);
      text.push_back(static_cast<char>(symbol));
    }
  }
  const int before = hand.longest_code;
  for (int symbol = 20; symbol < 256; symbol += 7) {
    hand.Symbol(symbol);
    text.push_back(static_cast<char>(symbol));
  }
  ASSERT_GT(hand.longest_code, 16);
  EXPECT_LE(before, 16) << "the long codes come from the rare symbols";
  const std::string stream = hand.Finish();
  uint16_t result = 1;
  EXPECT_EQ(Decompress(stream, &result), text);
  EXPECT_EQ(result, 0);
  const ParsedStream parsed = ParseStream(stream);
  EXPECT_TRUE(parsed.ended);
  EXPECT_EQ(parsed.text, text);
}

// The code of the leaf in node 0, in stream order, and whether a walk along it meets no node
// that must move (the decoder's quick walk then takes it to its end).
std::vector<int> CodeOfNodeZero(const selfshow::CodeModel& model, bool& no_move) {
  std::vector<int> code;
  no_move = true;
  for (unsigned node = 0; node != selfshow::kRoot; node = model.Parent(node)) {
    code.insert(code.begin(), static_cast<int>(node & 1));
    if (model.freq[node] == model.freq[node + 1]) no_move = false;
  }
  return code;
}

// A code that the end of the first block cuts: the window runs dry inside it, and the walk goes
// on through the window's marker bit and the zeros behind it to some leaf; the counts that walk
// added must go back before the code is read across the blocks. Here the leaf is node 0, whose
// number is also the parent link that ends every climb at the root: node 0's own code is cut
// just before its last 1, for which the marker stands, and the zeros after it.
TEST(DecompressText, TakesBackAWalkThatRanDryIntoNodeZero) {
  constexpr size_t kBlockBits = 8u * selfshow::kBlockSize;
  HandStream hand;
  std::string text;
  // Every symbol but 0 once: symbol 0 is then the one leaf of count 1 and stays in node 0.
  for (int s = 1; s < 256; ++s) {
    hand.Symbol(s);
    text.push_back(static_cast<char>(s));
  }
  for (int length = 3; length <= 67; ++length) {
    hand.Match(length, 0);
    text.append(static_cast<size_t>(length), text.back());
  }
  // Letters up to near the block's end, then the one match (its length and its position's code
  // chosen) after which node 0's code would have its last 1 as the next block's first bit.
  bool placed = false;
  for (int filler = 0; !placed && hand.bits < kBlockBits - 40; ++filler) {
    const char letter = static_cast<char>('a' + filler % 26);
    hand.Symbol(letter);
    text.push_back(letter);
    if (hand.bits < kBlockBits - 150) continue;
    for (int length = 3; !placed && length <= 67; ++length) {
      for (unsigned d = 0; !placed && d < 4095; d += 64) {
        selfshow::CodeModel after = hand.model;
        const size_t end = hand.bits + static_cast<size_t>(selfshow::CodeLength(after, length + 253)) +
                           selfshow::kPositionCode[d >> 6].length + 6u;
        selfshow::UpdateModel(after, length + 253);
        bool no_move = false;
        const std::vector<int> code = CodeOfNodeZero(after, no_move);
        const auto last_one = static_cast<size_t>(std::find(code.rbegin(), code.rend(), 1).base() - code.begin()) - 1;
        if (!no_move || end + last_one != kBlockBits) continue;
        hand.Match(length, d);
        for (int k = 0; k < length; ++k) text.push_back(text[text.size() - d - 1]);
        placed = true;
      }
    }
  }
  ASSERT_TRUE(placed) << "no way found to put node 0's code across the block's end";
  ASSERT_EQ(hand.model.son[0], selfshow::kNodeCount) << "symbol 0 in node 0";
  hand.Symbol(0);
  text.push_back('\0');
  for (const char c : std::string("and on after it")) {
    hand.Symbol(static_cast<unsigned char>(c));
    text.push_back(c);
  }
  const std::string stream = hand.Finish();
  ASSERT_TRUE(ParseStream(stream).text == text);
  uint16_t result = 1;
  const std::string decoded = Decompress(stream, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(decoded.size(), text.size());
  const auto wrong = std::mismatch(decoded.begin(), decoded.end(), text.begin(), text.end()).first;
  EXPECT_EQ(static_cast<size_t>(wrong - decoded.begin()), text.size()) << "bytes decoded right before a wrong one";
}

}  // namespace
}  // namespace quirn::test
