/*
 * Compares the closing summary sentence, built from an input size and an output size, byte for
 * byte with a table of expected strings.
 */
#include "txtpack/statistics.hpp"

#include <gtest/gtest.h>

namespace quirn::txtpack {
namespace {

TEST(StatisticsTest, SavingsAndPercentage) {
  struct Case {
    int32_t in, out;
    const char* want;
  };
  // An input of 0 bytes reports 100.00%, where no quotient exists. Growth gives a negative count,
  // 3 - 10 = -7, and the percentage is rounded: 2 of 3 gives 66.67, 1 of 30000 gives 0.00.
  const Case cases[] = {
      {0, 0, "  0 bytes removed. Outfile-size is 100.00% of infile-size.\r\n"},
      {1600, 1300, "  300 bytes removed. Outfile-size is 81.25% of infile-size.\r\n"},
      {5, 0, "  5 bytes removed. Outfile-size is 0.00% of infile-size.\r\n"},
      {100, 100, "  0 bytes removed. Outfile-size is 100.00% of infile-size.\r\n"},
      {3, 10, "  -7 bytes removed. Outfile-size is 333.33% of infile-size.\r\n"},
      {3, 2, "  1 bytes removed. Outfile-size is 66.67% of infile-size.\r\n"},
      {30000, 1, "  29999 bytes removed. Outfile-size is 0.00% of infile-size.\r\n"},
      {1000000, 8000000, "  -7000000 bytes removed. Outfile-size is 800.00% of infile-size.\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(StatisticsText(c.in, c.out), c.want) << c.in << " " << c.out;
}

}  // namespace
}  // namespace quirn::txtpack
