#include "txtpack/line_reader/read_line.hpp"

#include "tests/txtpack/txtpack_fixture.hpp"
#include "txtpack/line_reader/buffered_reader.hpp"
#include "txtpack/line_reader/memory_reader.hpp"

namespace quirn::txtpack {
namespace {

using ReadLineTest = TxtpackFixture;
using Lines = std::vector<std::string>;

Lines ReadLines(TextReader& r, const ReadLineSettings& settings = {}) {
  Lines lines;
  LongString line;
  while (!r.AtEnd) {
    line.Release();
    ReadLine(line, r, settings);
    if (line.IsNull()) break;
    lines.emplace_back(line.View());
  }
  return lines;
}

Lines LinesOf(Machine& m, std::string text, const ReadLineSettings& settings = {}) {
  MemoryReader r(m.runtime, FarBytes(text.data()), static_cast<uint16_t>(text.size()), true);
  return ReadLines(r, settings);
}

TEST_F(ReadLineTest, LineEndsAndTabs) {
  struct Case {
    std::string text;
    Lines want;
  };
  const Case cases[] = {
      {"abc\r\ndef", {"abc", "def"}},
      {"abc\n\rdef", {"abc", "def"}},
      {"abc\rdef\nghi", {"abc", "def", "ghi"}},
      {"abc\r\rdef", {"abc", "", "def"}},
      {"abc\n\ndef", {"abc", "", "def"}},
      {"abc\r\n", {"abc"}},
      {"abc\r\n\r\n", {"abc", ""}},
      {"abc\n\r\n", {"abc", ""}},
      {"abc\r\n\n\r", {"abc", ""}},
      {"\r", {""}},
      {"x", {"x"}},
      {"", {}},
      {"\tx", {"        x"}},
      {"abc\tx", {"abc     x"}},
      {"abcdefgh\tx", {"abcdefgh        x"}},
      {"a\t\tb", {"a               b"}},
      {"ab\r\n\tc", {"ab", "        c"}},  // the tab grid starts again with each line
      {std::string("a\x1a\x00\x7f\xff b", 7), {std::string("a\x1a\x00\x7f\xff b", 7)}},
  };
  for (const auto& c : cases) EXPECT_EQ(LinesOf(*m, c.text), c.want) << testing::PrintToString(c.text);
}

// Long runs are searched for their end several bytes at a time: the TAB, CR or LF that ends a
// run is found at every place in a word, and bytes that differ from them in one bit end nothing.
TEST_F(ReadLineTest, ARunEndsExactlyAtItsFirstTabOrLineEnd) {
  const std::string near = "\x08\x0b\x0c\x0e\x89\x8a\x8d\x19\x1a\x1d\x01";
  for (size_t at = 0; at < 24; ++at) {
    std::string head;
    for (size_t k = 0; k < at; ++k) head += near[k % near.size()];
    const std::string tail = near + "xyz";
    EXPECT_EQ(LinesOf(*m, head + "\r\n" + tail), (Lines{head, tail})) << at;
    EXPECT_EQ(LinesOf(*m, head + "\n" + tail + "\n"), (Lines{head, tail})) << at;
    const std::string blanks(8 - at % 8, ' ');
    EXPECT_EQ(LinesOf(*m, head + "\t" + tail), (Lines{head + blanks + tail})) << at;
  }
}

TEST_F(ReadLineTest, LongLinesAreCut) {
  struct Case {
    const char* name;
    ReadLineSettings settings;
    std::string text;
    Lines want;
  };
  const ReadLineSettings ten{10, true, false};
  const ReadLineSettings ten_hard{10, false, false};
  const ReadLineSettings raw{5, false, true};
  const Case cases[] = {
      {"after the last break", ten, "aaaa bbbbbbbbb", {"aaaa ", "bbbbbbbbb"}},
      {"after the last of several breaks", ten, "a-b,cdefghij", {"a-b,", "cdefghij"}},
      {"break two before the limit", ten, "abcdefgh ij", {"abcdefgh ", "ij"}},
      {"break just before the limit", ten, "abcdefghi jk", {"abcdefghi ", "jk"}},
      {"hard, no break", ten, "abcdefghijklmno", {"abcdefghij", "klmno"}},
      {"hard, break only at the start", ten, " abcdefghijk", {" abcdefghi", "jk"}},
      {"exactly at the limit before a break", ten, "abc defghi klm", {"abc defghi", " klm"}},
      {"full line, then its line end", ten, "abcdefghij\r\nx", {"abcdefghij", "x"}},
      {"full line, then LF CR", ten, "abcdefghij\n\rx", {"abcdefghij", "x"}},
      {"full line at the end", ten, "abcdefghij", {"abcdefghij"}},
      {"tab that fits", ten, "abcdef\tgh", {"abcdef  gh"}},
      {"tab cut to the limit less one", ten, "abcdefgh\tx", {"abcdefgh x"}},
      {"tab adding nothing", ten, "abcdefghi\txy", {"abcdefghix", "y"}},
      {"no cutting at breaks", ten_hard, "aaaa bbbbbbbbb", {"aaaa bbbbb", "bbbb"}},
      {"raw", raw, "ab\r\ncd\tefgh", {"ab\r\nc", "d\tefg", "h"}},
      {"raw without limit", {65533, true, true}, "a\rb\n\tc", {"a\rb\n\tc"}},
  };
  for (const auto& c : cases) EXPECT_EQ(LinesOf(*m, c.text, c.settings), c.want) << c.name;
}

// Bytes from 128 up are no break characters, whatever their place in a long run: a line of them
// is cut where the same line of letters is.
TEST_F(ReadLineTest, HighBytesAreNoBreakCharacters) {
  const ReadLineSettings forty{40, true, false};
  for (size_t at = 0; at < 45; ++at) {
    std::string letters(50, 'q');
    std::string high(50, '\xc1');
    for (size_t k = 0; k < 50; k += 7) high[k] = '\x80';
    letters[at] = high[at] = ',';
    Lines want = LinesOf(*m, letters, forty);
    for (std::string& line : want) {
      for (char& c : line) c = c == 'q' ? '?' : c;
    }
    Lines got = LinesOf(*m, high, forty);
    for (std::string& line : got) {
      for (char& c : line) c = c == ',' ? ',' : '?';
    }
    EXPECT_EQ(got, want) << at;
  }
}

TEST_F(ReadLineTest, TheLimitFollowsTheLargestFreeBlock) {
  struct Case {
    uint32_t heap;
    size_t max_len;
  };
  // Half the largest free block, kept within whole heap granules so that the work buffer and a
  // full line both fit: 1000 bytes give 496, not 500.
  const Case cases[] = {{1000, 494},      {1008, 502},      {131008, 65502},
                        {131070, 65526}, {131072, 65533}, {140000, 65533}};
  std::string text(65535, 'x');
  for (const auto& c : cases) {
    auto mm = MakeMachine({}, c.heap);
    const Lines lines = LinesOf(*mm, text);
    ASSERT_GE(lines.size(), 2u) << c.heap;
    EXPECT_EQ(lines[0].size(), c.max_len) << c.heap;
    EXPECT_EQ(mm->runtime.heap().Used(), 0u) << c.heap;
  }
}

TEST_F(ReadLineTest, HoldsOnlyTheLineOnTheHeap) {
  std::string text = "abc\r\ndef";
  MemoryReader r(m->runtime, FarBytes(text.data()), static_cast<uint16_t>(text.size()), true);
  LongString line;
  ReadLine(line, r);
  EXPECT_EQ(line.View(), "abc");
  EXPECT_EQ(m->runtime.heap().Used(), 8u);
  line.Release();
  ReadLine(line, r);
  EXPECT_EQ(line.View(), "def");
  line.Release();
  ReadLine(line, r);
  EXPECT_TRUE(line.IsNull());
  EXPECT_EQ(m->runtime.heap().Used(), 0u);
}

TEST_F(ReadLineTest, FileLinesAcrossWindowRefills) {
  // A 16384-byte file: the last line gets no empty line behind it and nothing is read past it.
  std::string exact(16382, 'a');
  exact += "\r\n";
  // CR the last byte of the first window, LF the first of the second: one line end.
  std::string split = std::string(16383, 'b') + "\r\nc";
  for (const auto& [text, want] : {std::pair{exact, Lines{std::string(16382, 'a')}},
                                   std::pair{split, Lines{std::string(16383, 'b'), "c"}}}) {
    test::WriteFile(dir / "in.txt", text);
    BufferedReader r(*m, "IN.TXT", 16384, nullptr, 0, true);
    EXPECT_EQ(ReadLines(r), want);
    EXPECT_EQ(r.Pos, r.Size);
    r.Done();
  }
}

TEST_F(ReadLineTest, ACutFarBackInTheFileReadsTheRestAgain) {
  // The break lies some 65000 bytes back, well before the 16384-byte window.
  const std::string text = std::string(100, 'a') + " " + std::string(70000, 'b') + "\r\nend";
  test::WriteFile(dir / "in.txt", text);
  BufferedReader r(*m, "IN.TXT", 16384, nullptr, 0, true);
  EXPECT_EQ(ReadLines(r),
            (Lines{std::string(100, 'a') + " ", std::string(65533, 'b'), std::string(70000 - 65533, 'b'), "end"}));
  r.Done();
}

}  // namespace
}  // namespace quirn::txtpack
