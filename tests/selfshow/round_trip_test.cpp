/*
 * Builds a self-viewing program from a random text of 65535 bytes, then checks it in two ways: the
 * viewer, run headless, must show the first 24 lines, and qpack must extract the text byte for
 * byte. The three runs share one temporary folder and must keep their order, since both later ones
 * read the RANDOM.EXE that the first creates.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "tests/support/test_support.hpp"

namespace quirn::test {
namespace {

// Lines of random words, each shorter than the screen is wide, ending in CR LF.
std::vector<std::string> RandomLines(size_t total_bytes, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::string> lines;
  size_t size = 0;
  while (size < total_bytes) {
    std::string line;
    const size_t words = rng() % 10;
    for (size_t w = 0; w < words; ++w) {
      if (w) line += ' ';
      for (size_t n = 1 + rng() % 8; n > 0; --n) line += static_cast<char>('a' + rng() % 26);
    }
    line = line.substr(0, std::min(line.size(), total_bytes - size));
    size += line.size();
    // Cuts the ending when fewer than two bytes remain: with one byte left it is a lone CR, size
    // then equals total_bytes and the loop stops.
    const std::string end = std::string("\r\n").substr(0, total_bytes - size);
    size += end.size();
    lines.push_back(line);
    if (end.size() < 2) break;
  }
  return lines;
}

std::string TrimmedRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(SelfShowRoundTrip, ARandomTextOfTheLargestSizeIsShownAndComesBackWhole) {
  TempDir dir;
  const std::vector<std::string> lines = RandomLines(65535, 2026);
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  // Each line was given a full CR LF, so this drops whatever RandomLines had cut from the last
  // ending.
  text.resize(65535);
  WriteFile(dir / "random.txt", text);

  const RunResult built = test::Run({BinPath("selfshow"), "random.txt"}, dir.path(), {{"QUIRN_TTY", "/dev/null"}});
  ASSERT_EQ(built.exit_code, 0) << built.err;
  ASSERT_TRUE(built.err.ends_with("Done.\r\n")) << built.err;

  WriteFile(dir / "keys.in", "500 cells first.txt\n1000 press Esc\n");
  const RunResult viewed = test::Run({dir / "RANDOM.EXE"}, dir.path(),
                               {{"QUIRN_DISPLAY", "headless"},
                                {"QUIRN_CLOCK", "virtual"},
                                {"QUIRN_INPUT", dir / "keys.in"}});
  ASSERT_EQ(viewed.exit_code, 0) << viewed.err;
  std::istringstream cells(ReadFile(dir / "first.txt"));
  std::string row;
  // A line takes at most 82 bytes with its ending, so there are far more than 24 of them and at()
  // stays in range.
  for (size_t i = 0; i < 24; ++i) {
    ASSERT_TRUE(std::getline(cells, row)) << "row " << i;
    EXPECT_EQ(TrimmedRight(row), lines.at(i)) << "row " << i;
  }

  const RunResult extracted = test::Run({BinPath("qpack"), "x", dir / "RANDOM.EXE", dir / "back.txt"});
  ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
  EXPECT_EQ(ReadFile(dir / "back.txt"), text);
}

}  // namespace
}  // namespace quirn::test
