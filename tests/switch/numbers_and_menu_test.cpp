// The number syntax and the reading of menu lines.
#include <gtest/gtest.h>

#include <optional>

#include "switch/menu_lines.hpp"
#include "switch/switch_numbers.hpp"

namespace quirn::switcher {
namespace {

TEST(ParseNumber, AcceptsOnlyTheOneSyntax) {
  const struct {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {
      {"36", 36},          {"  36", 36},       {"-5", -5},
      {"+7", 7},           {"$1F", 31},        {"$1f", 31},
      {"-$10", -16},       {"$FFFFFFFF", -1},  {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"36 ", std::nullopt},   // a trailing blank makes it no number
      {"", std::nullopt},      {" ", std::nullopt},   {"-", std::nullopt},
      {"$", std::nullopt},     {"$1G", std::nullopt}, {"1$", std::nullopt},
      {"\t5", std::nullopt},   {"2147483648", std::nullopt},
      {"$100000000", std::nullopt}, {"12a", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(SplitMenuLines, CrEndsALineAndCtrlZEndsTheText) {
  const auto lines = SplitMenuLines(std::string("a\r\nb\rc\n\r\n\r\n\x1A") + "after\r\n");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "a");
  EXPECT_EQ(lines[1], "b");
  EXPECT_EQ(lines[2], "c\n");  // a lone LF ends nothing
  EXPECT_EQ(lines[3], "");
  EXPECT_TRUE(SplitMenuLines("").empty());
  EXPECT_EQ(SplitMenuLines(std::string(300, 'x') + "\r\ny")[0].Length(), 255u);
  EXPECT_EQ(SplitMenuLines(std::string(300, 'x') + "\r\ny")[1], "y");
}

struct Chosen {
  std::string program, params;
  bool skip, pause, clear;
};

// Feeds the menu lines (after the wait line) for a key code, as the driver does.
Chosen Choose(const std::vector<std::string>& lines, uint8_t key, MenuChoice* out = nullptr) {
  MenuChoice c;
  c.KeyCode = key;
  MenuReader reader(c);
  for (const auto& l : lines)
    if (reader.Feed(ShortString(l))) break;
  reader.Finish();
  if (out) *out = c;
  return {c.ProgramName.Str(), c.ParameterText.Str(), c.SkipCallerParams, c.PauseAfterRun, c.ClearScreenFirst};
}

TEST(MenuReader, ChoosesTheEntryWhoseNumberIsTheKey) {
  const std::vector<std::string> menu = {"59,F1.EXE one", "05,FIVE.EXE", "5,NEVER.EXE", "00,NOKEY.EXE x y",
                                         "255,HELD.EXE", "$3C,HEX.EXE", "xx,NOTNUM.EXE", "LAST.EXE /q"};
  const struct {
    uint8_t key;
    const char* program;
    const char* params;
  } cases[] = {
      {59, "F1.EXE", "one"}, {5, "FIVE.EXE", ""},  {0, "NOKEY.EXE", "x y"}, {255, "HELD.EXE", ""},
      {60, "HEX.EXE", ""},   {1, "LAST.EXE", "/q"},  // no entry: the last line is the default
  };
  for (const auto& c : cases) {
    const Chosen got = Choose(menu, c.key);
    EXPECT_EQ(got.program, c.program) << int{c.key};
    EXPECT_EQ(got.params, c.params) << int{c.key};
  }
}

TEST(MenuReader, FlagsStandInTheirOrderRightAfterTheSeparator) {
  const struct {
    const char* line;
    const char* program;
    bool skip, pause, clear;
  } cases[] = {
      {"01,,;*A.EXE", "A.EXE", true, true, true},
      {"01,*;A.EXE", ";A.EXE", false, false, true},  // out of order: stays in the text
      {"01,;A.EXE", "A.EXE", false, true, false},
      {"01,,A.EXE", "A.EXE", true, false, false},
      {"01,A.EXE", "A.EXE", false, false, false},
      {";*A.EXE", "A.EXE", false, true, true},  // a line without comma as the default
      {"*;A.EXE", ";A.EXE", false, false, true},
  };
  for (const auto& c : cases) {
    const Chosen got = Choose({c.line}, 1);
    EXPECT_EQ(got.program, c.program) << c.line;
    EXPECT_EQ(got.skip, c.skip) << c.line;
    EXPECT_EQ(got.pause, c.pause) << c.line;
    EXPECT_EQ(got.clear, c.clear) << c.line;
  }
}

TEST(MenuReader, FlagsAreThoseOfTheChosenLine) {
  const Chosen got = Choose({"01,,;*A.EXE", "02,B.EXE"}, 2);
  EXPECT_EQ(got.program, "B.EXE");
  EXPECT_FALSE(got.skip || got.pause || got.clear);
}

TEST(MenuReader, NothingRunsAfterASpecialLastLineOrWithoutLines) {
  EXPECT_EQ(Choose({}, 0).program, "");
  EXPECT_EQ(Choose({"01,A.EXE", "M,X"}, 0).program, "");
  EXPECT_EQ(Choose({"01,A.EXE", "p,1"}, 0).program, "");
  // Other lines with a comma supply the text after it.
  EXPECT_EQ(Choose({"Q,ONE.EXE 1"}, 0).program, "ONE.EXE");
  EXPECT_EQ(Choose({"1x,TWO.EXE"}, 0).program, "TWO.EXE");
}

TEST(MenuReader, CommandTextIsCutAt80Characters) {
  const std::string params(100, 'p');
  const Chosen got = Choose({"01,A.EXE " + params}, 1);
  EXPECT_EQ(got.params, std::string(80 - 6, 'p'));
}

TEST(MenuReader, MAndPLinesCountOnlyAboveTheChosenEntry) {
  MenuChoice c;
  Choose({"m,mem:,1", "P,2,x,,300,72", "01,A.EXE", "P,5", "M,other"}, 1, &c);
  EXPECT_EQ(c.MemParamPrefix, "MEM:");
  EXPECT_EQ(c.MemParamOffset, 1);
  std::bitset<72> expected;
  expected.set(2);
  expected.set(44);  // 300 modulo 256; 72 has no place in the set
  EXPECT_EQ(c.PassedParams, expected);

  Choose({"M,pre,notnumber", "P,", "01,A.EXE"}, 1, &c);
  EXPECT_EQ(c.MemParamOffset, 0);
  EXPECT_TRUE(c.PassedParams.none());

  // Without a second comma the whole rest is the prefix and the offset keeps its value.
  Choose({"M,a,5", "M,b=c", "01,A.EXE"}, 1, &c);
  EXPECT_EQ(c.MemParamPrefix, "B=C");
  EXPECT_EQ(c.MemParamOffset, 5);
}

}  // namespace
}  // namespace quirn::switcher
