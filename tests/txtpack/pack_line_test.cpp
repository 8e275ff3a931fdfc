#include "txtpack/pack_line.hpp"

#include <random>

#include "tests/txtpack/txtpack_fixture.hpp"

namespace quirn::txtpack {
namespace {

using PackLineTest = TxtpackFixture;

TEST_F(PackLineTest, TabDistanceCountsToTheNextStop) {
  const std::pair<uint16_t, uint16_t> cases[] = {{1, 8}, {2, 7}, {8, 1}, {9, 8}, {16, 1}, {17, 8}, {65533, 4}};
  for (auto [col, d] : cases) EXPECT_EQ(TabDistance(col), d) << col;
}

TEST_F(PackLineTest, BlankRunsOnTheTabGrid) {
  struct Case {
    uint8_t level;
    std::string line;
    std::string want;
  };
  const std::string seven = "abcdefg";
  const Case cases[] = {
      {1, "a       b", "a\tb"},                       // b at column 9
      {1, seven + " h", seven + " h"},                // one blank before a stop stays
      {1, seven + std::string(9, ' ') + "x", seven + " \tx"},  // x stays at column 17
      {1, std::string(10, ' ') + "x", "\t  x"},
      {1, std::string(16, ' ') + "x", "\t\tx"},
      {1, "a  b", "a  b"},                            // short of the next stop
      {1, "abcdef  g", "abcdef\tg"},                  // two blanks ending at a stop
      {1, "ab      \"       x\"", "ab\t\"\tx\""},  // quotes are not special
      {1, seven + "  " + std::string(8, ' ') + "z", seven + " \t z"},
      {1, "x   ", "x"},
      {1, " \t  ", ""},
      {2, "x    \t", "x"},
      {1, "", ""},
      {2, "word\xffword", "word\xffword"},
      {3, "word\xffword", "word word"},
      {3, "abcdef\xff\xffg", "abcdef\tg"},            // 255 joins a run that becomes a TAB
      {2, "abcdef\xff\xffg", "abcdef\xff\xffg"},
      {3, "x\xff", "x"},
      // bytes one bit away from a blank are never part of a run
      {1, "ab!\xa0 \x30!\xa0  \x21\x22    \xa0  x", "ab!\xa0 \x30!\xa0  \x21\x22\t\xa0  x"},
      {1, "a ! b ! c\xa0!\x21 \x21 !", "a ! b ! c\xa0!\x21 \x21 !"},
  };
  for (const auto& c : cases) {
    LongString s(m->runtime, c.line);
    PackLine(s, c.level);
    EXPECT_EQ(s.View(), c.want) << testing::PrintToString(c.line) << " level " << int{c.level};
  }
  EXPECT_EQ(m->runtime.heap().Used(), 0u);
}

TEST_F(PackLineTest, AFullLengthLineOfBlanks) {
  LongString s(m->runtime, std::string(65533, ' ') + "x");
  PackLine(s, 1);
  // 65533 blanks: 8191 whole tab steps and five blanks before x.
  EXPECT_EQ(s.View(), std::string(8191, '\t') + "     x");
}

// The packing step by step, each TAB put in by deleting its blanks and inserting it.
void PackByEdits(LongString& s, uint8_t level) {
  if (level == 3)
    for (uint16_t k = 1; k <= s.Length(); ++k)
      if (s.At(k) == 255) s.Set(k, ' ');
  uint16_t i = 1, col = 1;
  while (i <= s.Length()) {
    if (s.At(i) != ' ') {
      ++i;
      ++col;
      continue;
    }
    uint16_t j = i;
    while (i <= s.Length() && s.At(i) == ' ') ++i;
    uint16_t d = TabDistance(col);
    while (i - j >= d) {
      if (d != 1) {
        LongDelete(s, j, d);
        LongInsertChar('\t', s, j);
        i = static_cast<uint16_t>(i - (d - 1));
      }
      ++j;
      col = static_cast<uint16_t>(col + d);
      d = TabDistance(col);
    }
    col = static_cast<uint16_t>(col + (i - j));
  }
  while (s.Length() > 0 && (s.At(s.Length()) == ' ' || s.At(s.Length()) == '\t')) LongDelete(s, s.Length(), 1);
}

TEST_F(PackLineTest, PacksLikeDeletingAndInsertingEachTab) {
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    std::string line;
    const size_t len = rng() % 200;
    for (size_t k = 0; k < len; ++k) {
      const unsigned r = rng() % 10;
      line += r < 6 ? ' ' : r == 6 ? '\xff' : static_cast<char>('a' + r);
    }
    const auto level = static_cast<uint8_t>(1 + rng() % 3);
    LongString packed(m->runtime, line), edited(m->runtime, line);
    PackLine(packed, level);
    PackByEdits(edited, level);
    ASSERT_EQ(packed.View(), edited.View()) << testing::PrintToString(line) << " level " << int{level};
  }
  EXPECT_EQ(m->runtime.heap().Used(), 0u);
}

}  // namespace
}  // namespace quirn::txtpack
