/*
 * Checks that a string of fixed capacity drops what does not fit, and that the number formatters
 * agree with snprintf on padding, signs and the ends of the 32-bit range.
 */
#include "common/fixed_string.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace quirn {
namespace {

TEST(FixedString, AppendingCutsAtTheCapacity) {
  FixedString<5> s = "abc";
  s += "defg";
  EXPECT_EQ(s.View(), "abcde");
  // A full string drops the character; Clear makes room again.
  s += 'x';
  EXPECT_EQ(s.View(), "abcde");
  s.Clear();
  s += 'x';
  EXPECT_EQ(s.View(), "x");
}

// The numbers come out as printf's "%*ld" and "%0*X" write them.
TEST(FixedString, NumbersAsPrintfWritesThem) {
  const struct {
    int32_t value;
    // The width is a minimum: 123456 at width 2 keeps all six digits.
    int width;
  } decimals[] = {{0, 0}, {7, 3}, {-7, 3}, {123456, 2}, {-32768, 4}, {65535, 6}, {INT32_MIN, 0}, {INT32_MAX, 12}};
  for (const auto& c : decimals) {
    char want[32];
    std::snprintf(want, sizeof want, "%*ld", c.width, static_cast<long>(c.value));
    char out[16];
    EXPECT_EQ(FormatDecimal(out, c.value, c.width), std::string(want)) << c.value << " " << c.width;
  }
  const struct {
    uint32_t value;
    int digits;
  } hexes[] = {{0, 8}, {0xABCDEF, 8}, {0xFFFFFFFFu, 8}, {0x1F, 2}, {0x1234, 2}};
  for (const auto& c : hexes) {
    char want[32];
    std::snprintf(want, sizeof want, "%0*X", c.digits, static_cast<unsigned>(c.value));
    char out[16];
    const std::string all(want);
    // FormatHex keeps just the last digits where printf would widen the field: 1234h in two digits
    // is "34".
    EXPECT_EQ(FormatHex(out, c.value, c.digits), all.substr(all.size() - static_cast<size_t>(c.digits))) << c.value;
  }
}

}  // namespace
}  // namespace quirn
