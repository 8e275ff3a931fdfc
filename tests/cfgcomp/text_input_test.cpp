/*
 * Drains a TextInput over in-memory text line by line and compares the result with a table of
 * expected lines, once per refill size.
 */
#include "cfgcomp/text_input.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_run.hpp"

namespace quirn::cfgcomp {
namespace {

std::vector<std::string> Lines(const std::string& text, uint32_t chunk) {
  // Declared before the input because the fill routine holds references to both the text and this
  // offset.
  size_t pos = 0;
  TextInput input(test::MemoryFill(text, pos), chunk);
  std::vector<std::string> lines;
  while (!input.Eof()) lines.push_back(input.ReadLine().Str());
  return lines;
}

struct LineCase {
  const char* what;
  std::string text;
  std::vector<std::string> lines;
};

TEST(TextInput, SplitsLinesAtCrAndEndsAtEofMark) {
  const std::string long_line = std::string(300, 'x') + "\r\nz";
  const LineCase cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"lone CR", "a\rb", {"a", "b"}},
      {"lone LF is a character", "a\nb\r", {"a\nb"}},
      {"LF after the line end starts a line", "a\r\n\n", {"a", "\n"}},
      {"empty lines", "a\r\r\nb", {"a", "", "b"}},
      {"1Ah ends the text inside a line", "ab\x1A" "cd\r\nef", {"ab"}},
      {"1Ah first", "\x1A" "ab", {}},
      {"empty", "", {}},
      {"long line cut at 255", long_line, {std::string(255, 'x'), "z"}},
  };
  for (const auto& c : cases) {
    // Pieces of 1 and 2 bytes split the CR LF of "a\r\nb" across two refills, while 4096 holds
    // each case whole.
    for (uint32_t chunk : {1u, 2u, 4096u}) {
      EXPECT_EQ(Lines(c.text, chunk), c.lines) << c.what << ", chunk " << chunk;
    }
  }
}

}  // namespace
}  // namespace quirn::cfgcomp
