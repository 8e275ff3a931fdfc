// The compressor's streams for small texts, byte for byte, and their way back.
#include <gtest/gtest.h>

#include "tests/codec/codec_fixture.hpp"

namespace quirn::test {
namespace {

struct Example {
  const char* name;
  std::string text;
  std::string stream;
};
// Lets a failing case show its name instead of a dump of its bytes.
void PrintTo(const Example& c, std::ostream* os) { *os << c.name; }

class StreamExample : public testing::TestWithParam<Example> {};

TEST_P(StreamExample, CompressesToTheseBytesAndBack) {
  const Example& e = GetParam();
  EXPECT_EQ(Hex(Compress(e.text)), Hex(e.stream));
  uint16_t result = 1;
  EXPECT_EQ(Decompress(e.stream, &result), e.text);
  EXPECT_EQ(result, 0);
}

// The empty text is the end marker alone: 0x7E is the fresh model's eight-bit code for symbol 256,
// the zero byte is the code for the upper position bits, and 0x3F holds the six low bits of 4095
// and two bits of padding. In "abcabcabc" the match has d 2, three bytes back.
INSTANTIATE_TEST_SUITE_P(
    ShortTexts, StreamExample,
    testing::Values(
        Example{"Empty", "", Bytes({0x7E, 0x00, 0x3F})},
        Example{"OneByte", "a", Bytes({0xF7, 0xFD, 0x00, 0x7E})},
        Example{"ThreeLiterals", "abc", Bytes({0xF7, 0x1F, 0x3C, 0xF4, 0x03, 0xF8, 0x01})},
        Example{"SelfOverlappingMatch", "aaaa", Bytes({0xF7, 0xFD, 0x0E, 0xF4, 0x02, 0xFC})},
        Example{"MatchOfSix", "abcabcabc",
                Bytes({0xF7, 0x1F, 0x3C, 0x0C, 0xBC, 0xE0, 0x07, 0xF0, 0x03})}),
    [](const testing::TestParamInfo<Example>& info) { return info.param.name; });

}  // namespace
}  // namespace quirn::test
