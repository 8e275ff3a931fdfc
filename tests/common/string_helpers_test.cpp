/*
 * Checks the string helpers at their edges: hexadecimal parsing with its error position,
 * upper-casing, strings limited to 255 characters and the directory part of a program's path. The
 * tests are independent of each other, and the tables pair each input with its expected result.
 */
#include <gtest/gtest.h>

#include "common/string_helpers.hpp"

namespace quirn {
namespace {

TEST(HexToNumber, ValuesAndErrorPositions) {
  struct Case {
    const char* text;
    int32_t value;
    uint16_t error_pos;
  } cases[] = {
      {"1f", 31, 0},
      {"1F", 31, 0},
      {"00000010", 16, 0},
      {"123456789", -1, 9},  // longer than 8: the length
      {"12G4", -1, 3},
      {"", 0, 0},
      {"80000000", INT32_MIN, 0},
      {"FFFFFFFF", -1, 0},  // only the error position tells it from a failure
      {"7fffffff", INT32_MAX, 0},
      {"$1", -1, 1},
      {" 1", -1, 1},
  };
  for (const auto& c : cases) {
    // A preset that no case expects, so a success has to store its 0. Error positions count from
    // 1: the G in "12G4" is at 3.
    uint16_t pos = 0xBEEF;
    EXPECT_EQ(HexToNumber(c.text, pos), c.value) << c.text;
    EXPECT_EQ(pos, c.error_pos) << c.text;
  }
}

TEST(UpperCaseCopy, OnlyAsciiLettersChange) {
  EXPECT_EQ(UpperCaseCopy(""), "");
  EXPECT_EQ(UpperCaseCopy("1234 .,;-[]"), "1234 .,;-[]");
  // The characters {, ` and @ are direct neighbours of the letter ranges and catch a bound that is
  // off by one.
  EXPECT_EQ(UpperCaseCopy("abz{`@AZ"), "ABZ{`@AZ");
  EXPECT_EQ(UpperCaseCopy("\x84\xE4\xFF"), "\x84\xE4\xFF");  // letters above 127 stay
}

TEST(StrAppend, CutsAt255Characters) {
  ShortString a(std::string(200, 'a'));
  StrAppend(a, ShortString(std::string(100, 'b')));
  EXPECT_EQ(a.Length(), 255u);
  EXPECT_EQ(a.Str(), std::string(200, 'a') + std::string(55, 'b'));
  // Appending to a full string leaves it as it is.
  StrAppend(a, "c");
  EXPECT_EQ(a.Str(), std::string(200, 'a') + std::string(55, 'b'));
  ShortString d;
  StrAssign(d, ShortString(std::string(300, 'x')));
  EXPECT_EQ(d.Length(), 255u);
}

TEST(ShortString, DeleteAndLengthByte) {
  ShortString s("abcdef");
  // Positions count from 1, as entry 0 holds the length; a count past the end is cut to what is
  // there.
  s.Delete(2, 2);
  EXPECT_EQ(s, "adef");
  s.Delete(3, 99);
  EXPECT_EQ(s, "ad");
  s.Delete(5, 1);  // beyond the end: nothing
  EXPECT_EQ(s, "ad");
  EXPECT_EQ(s.At(0), '\2');
}

TEST(ProgramDirectory, KeepsTheLastBackslash) {
  struct Case {
    const char* full_name;
    const char* dir;
  } cases[] = {
      {"C:\\TOOLS\\X.EXE", "C:\\TOOLS\\"},
      {"C:\\X.EXE", "C:\\"},
      {"X.EXE", ""},
      {"C:/TOOLS/X.EXE", ""},  // only the backslash separates
      {"\\", "\\"},
  };
  for (const auto& c : cases) {
    const ShortString dir = ProgramDirectory(c.full_name);
    EXPECT_EQ(dir, c.dir) << c.full_name;
  }
  // The own file name follows the directory.
  const ShortString full = "C:\\TOOLS\\X.EXE";
  // As the backslash is kept, the directory's length, 9 here, is also the offset of the file name.
  EXPECT_EQ(full.View().substr(ProgramDirectory(full).Length()), "X.EXE");
}

}  // namespace
}  // namespace quirn
