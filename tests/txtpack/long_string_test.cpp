/*
 * Checks deleting from and inserting into a LongString by 1-based index, through tables of edge
 * cases and then through the heap's byte count. The strings live on the fixture's heap, so the
 * count shows whether an edit gave back the block it replaced.
 */
#include "txtpack/line_reader/long_string.hpp"

#include "tests/txtpack/txtpack_fixture.hpp"

namespace quirn::txtpack {
namespace {

using LongStringTest = TxtpackFixture;

TEST_F(LongStringTest, DeleteCases) {
  struct Case {
    const char* text;
    // Both are 16 bits wide: 3 + 65535 would wrap to 2, so the end of the cut can't be found by a
    // plain 16-bit sum.
    uint16_t index, count;
    const char* want;
  };
  const Case cases[] = {
      {"abcdef", 2, 3, "aef"},
      {"abcdef", 1, 1, "bcdef"},
      {"abcdef", 0, 2, "cdef"},       // index 0 counts as 1
      {"abcdef", 6, 1, "abcde"},
      {"abcdef", 4, 100, "abc"},      // count cut at the end
      {"abcdef", 3, 65535, "ab"},     // no wrap-around in index + count
      {"abcdef", 7, 1, "abcdef"},     // beyond the length: unchanged
      {"abcdef", 2, 0, "abcdef"},
      {"", 1, 1, ""},
  };
  for (const auto& c : cases) {
    LongString s(m->runtime, c.text);
    LongDelete(s, c.index, c.count);
    EXPECT_EQ(s.View(), c.want) << c.text << " " << c.index << " " << c.count;
  }
  // Each string has left its scope by now, so bytes still in use would be a block that some edit
  // lost.
  EXPECT_EQ(m->runtime.heap().Used(), 0u);
}

TEST_F(LongStringTest, InsertCases) {
  struct Case {
    const char* text;
    uint16_t index;
    const char* want;
  };
  const Case cases[] = {
      {"abc", 1, "Xabc"}, {"abc", 0, "Xabc"}, {"abc", 2, "aXbc"},
      {"abc", 4, "abcX"},  // length + 1 appends
      {"abc", 5, "abc"},   // beyond that: unchanged
      {"", 1, "X"},
  };
  for (const auto& c : cases) {
    LongString s(m->runtime, c.text);
    LongInsertChar('X', s, c.index);
    EXPECT_EQ(s.View(), c.want) << c.text << " " << c.index;
  }
  EXPECT_EQ(m->runtime.heap().Used(), 0u);
}

TEST_F(LongStringTest, EditsReplaceTheBlockAndKeepItsExactSize) {
  Heap& heap = m->runtime.heap();
  LongString s(m->runtime, std::string(100, 'a'));
  EXPECT_EQ(heap.Used(), 104u);  // 102 bytes, rounded by the heap
  LongDelete(s, 1, 94);
  EXPECT_EQ(s.Length(), 6u);
  // 6 characters and 2 more bytes fill 8 exactly.
  EXPECT_EQ(heap.Used(), 8u);
  LongInsertChar('b', s, 7);
  EXPECT_EQ(s.View(), "aaaaaab");
  s.Release();
  EXPECT_TRUE(s.IsNull());
  EXPECT_EQ(heap.Used(), 0u);

  // Unlike the empty string, which takes an insert at index 1, a null one stays null.
  LongString null_line;
  LongDelete(null_line, 1, 1);
  LongInsertChar('x', null_line, 1);
  EXPECT_TRUE(null_line.IsNull());
}

TEST_F(LongStringTest, AFullStringTakesNoMoreCharacters) {
  LongString s(m->runtime, std::string(LongString::kMaxLength, 'a'));
  // Index 1 is in range, so only the full length can refuse this.
  LongInsertChar('b', s, 1);
  EXPECT_EQ(s.Length(), LongString::kMaxLength);
  EXPECT_EQ(s.At(1), 'a');
}

}  // namespace
}  // namespace quirn::txtpack
