/*
 * Runs the whole TABSQZ program on small files in a temporary folder and checks its exit code,
 * console text and output file. Pack builds a new machine for each run and leaves the results in
 * code and said, which the tests read afterwards. The first tests state options, refusals, file
 * errors and window borders as fixed cases. The last one compares random texts, heap sizes and
 * levels with ModelPack, a slow second telling of the same rules, so a change of the packing rules
 * has to be made there as well.
 */
#include "txtpack/tabsqz.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <random>
#include <regex>

#include "tests/txtpack/txtpack_fixture.hpp"

namespace quirn::txtpack {
namespace {

struct TabSqzTest : TxtpackFixture {
  int code = -1;
  std::string said;  // the console after the banner line

  // A heap_size of 0 leaves the machine's own heap setting in place. The ASSERT below returns from
  // Pack only, so after a wrong banner the calling test goes on with the said of the run before.
  void Pack(std::vector<std::string> args, uint32_t heap_size = 0) {
    console.Clear();
    auto mm = MakeMachine(std::move(args), heap_size);
    code = RunProgram(*mm, TabSqzMain);
    const std::string& text = console.Text();
    ASSERT_EQ(text.rfind("\nTABSQZ V1.3  ", 0), 0u) << text;
    // The banner starts with a lone LF, so the first CR LF is the one that ends its line.
    said = text.substr(text.find("\r\n") + 2);
  }
  std::string Output(const std::string& name = "out.txt") { return test::ReadFile(dir / name); }
  // The default names are in upper case because the program prints its parameters that way, even
  // when a test passes them in lower case.
  static std::string Progress(int level, const std::string& in = "IN.TXT", const std::string& out = "OUT.TXT") {
    return "-Compressing '" + in + "' to '" + out + "' with Level " + std::to_string(level) + "...";
  }
};

TEST_F(TabSqzTest, UsageWithFewerThanTwoParameters) {
  const std::string usage =
      "\tReduces the size of textfiles by replacing SPACE-sequences with\n\r"
      "\tequivalent TABs and removing TABs/SPACEs from the end of lines.\n\r\r\n"
      "commandline:\tTABSQZ <infile> <outfile> [/<Level>] [/C|/L]\n\r"
      " <Level> : what TABSQZ is allowed to change:\n\r"
      "\t0: don't compress at all, but convert TABs to SPACEs -> losless\n\r"
      "\t1: replace SPACE-sequences w/ TABs -> losless (DEFAULT)\r\n"
      "\t2: process ASCII-255 like SPACE, else the same as Level 1 -> losless\n\r"
      "\t3: skip empty lines, else the same as Level 2 -> lossy\n\r"
      " /C|/L : terminate a line with a single CR|LF, instead of CR+LF\r\n";
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"in.txt"}}) {
    Pack(args);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(said, usage);
  }
}

TEST_F(TabSqzTest, OptionsAreReadFromTheLeft) {
  // The seven blanks after "a" reach column 8 and "b" stands in column 9, so one TAB can replace
  // them all. The three blanks at the end tell level 0, which keeps them, from the others.
  test::WriteFile(dir / "in.txt", "a       b   \r\n");
  struct Case {
    std::vector<std::string> options;
    int code;
    std::string said;  // for a finished run: the level, then the output
  };
  // A slash with one character after it is taken as a level or a line end, and any other length is
  // an unknown option, so "/12" is not level 12. A later option replaces an earlier one of its
  // kind, and messages show the option in upper case.
  const Case cases[] = {
      {{}, 0, "1a\tb\r\n"},
      {{"/c"}, 0, "1a\tb\r"},
      {{"/L"}, 0, "1a\tb\n"},
      {{"/C", "/L"}, 0, "1a\tb\n"},
      {{"/L", "/c"}, 0, "1a\tb\r"},
      {{"/0"}, 0, "0a       b   \r\n"},
      {{"/2", "/3"}, 0, "3a\tb\r\n"},
      {{"/3", "/0", "/l"}, 0, "0a       b   \n"},
      {{"/9"}, 1, "Unknown compression-level: 9\r\n"},
      {{"/a"}, 1, "Unknown compression-level: A\r\n"},
      {{"/ "}, 1, "Unknown compression-level:  \r\n"},   // below "0": a large level
      {{"//"}, 1, "Unknown compression-level: /\r\n"},
      {{"/12"}, 1, "Unknown option: /12\r\n"},
      {{"-2"}, 1, "Unknown option: -2\r\n"},
      {{"/"}, 1, "Unknown option: /\r\n"},
      {{""}, 1, "Unknown option: \r\n"},
      {{"/x1"}, 1, "Unknown option: /X1\r\n"},
      {{"/2", "/9", "/12"}, 1, "Unknown compression-level: 9\r\n"},  // the first bad one ends it
      {{"/C", "bad", "/9"}, 1, "Unknown option: BAD\r\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"in.txt", "out.txt"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // The output of the case before has to go, or the check that a refused option creates no file
    // would find the old one.
    std::remove((dir / "OUT.TXT").c_str());
    Pack(args);
    EXPECT_EQ(code, c.code) << testing::PrintToString(c.options);
    if (c.code == 0) {
      const int level = c.said[0] - '0';
      const std::string packed = c.said.substr(1);
      EXPECT_EQ(Output("OUT.TXT"), packed) << testing::PrintToString(c.options);
      // The byte counts follow the three dots, so the comparison stops there.
      // PacksEveryLineWithTheChosenLineEnd checks the rest of the line.
      EXPECT_EQ(said.substr(0, said.find("...") + 3), Progress(level)) << testing::PrintToString(c.options);
    } else {
      EXPECT_EQ(said, c.said) << testing::PrintToString(c.options);
      EXPECT_FALSE(test::FileExists(dir / "OUT.TXT"));
    }
  }
}

TEST_F(TabSqzTest, RefusesTwoNamesOfOneFile) {
  const std::string text = "keep   me\r\n";
  test::WriteFile(dir / "a.txt", text);
  ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
  // A hard link has a path of its own but is the same file, so comparing names alone would not
  // catch it.
  ASSERT_EQ(::link((dir / "a.txt").c_str(), (dir / "sub/b.txt").c_str()), 0);
  const std::vector<std::vector<std::string>> cases = {
      {"a.txt", "A.TXT"},
      {"a.txt", ".\\A.TXT"},
      {"./a.txt", "sub/../a.txt"},
      {"a.txt", dir.path() + "/a.txt"},
      {"sub\\b.txt", "a.txt"},  // a second link to the same file
      {"new.txt", "./NEW.TXT"},  // neither exists yet: the full names are compared
      {"a.txt", "A.TXT", "/9"},  // the options come first
  };
  for (const auto& args : cases) {
    Pack(args);
    const bool bad_option = args.size() > 2;
    EXPECT_EQ(code, 1) << args[1];
    EXPECT_EQ(said, bad_option ? "Unknown compression-level: 9\r\n" : "ERROR: Infile and outfile must be different!\r\n")
        << args[1];
    // The input must come through each refusal unchanged, which shows that it was not opened as
    // output and emptied first.
    EXPECT_EQ(Output("a.txt"), text) << args[1];
  }
}

TEST_F(TabSqzTest, PacksEveryLineWithTheChosenLineEnd) {
  // Mixed line ends, a trailing-blank line, a line of blanks and TABs, 255 between words, an
  // empty line from CR CR, a TAB after "a ", and a last line without line end.
  const std::string in = "a \tb\r\nx       y   \n\rLF\n \t  \t\r\rw\xffw\xff\xff   z\rend";
  struct Case {
    std::vector<std::string> options;
    int level;
    std::string out;
  };
  // In "a \tb" the TAB runs to column 9, so level 0 writes seven blanks and the other levels a
  // single TAB. Character 255 stays as it is up to level 2. Level 3 makes it a blank, so the two
  // 255s and three blanks before "z" become one run that ends at column 8 and shrinks to one TAB.
  const Case cases[] = {
      {{"/0"}, 0, "a       b\r\nx       y   \r\nLF\r\n                \r\n\r\nw\xffw\xff\xff   z\r\nend\r\n"},
      {{}, 1, "a\tb\r\nx\ty\r\nLF\r\n\r\n\r\nw\xffw\xff\xff\tz\r\nend\r\n"},
      {{"/2", "/L"}, 2, "a\tb\nx\ty\nLF\n\n\nw\xffw\xff\xff\tz\nend\n"},
      {{"/3", "/C"}, 3, "a\tb\rx\ty\rLF\rw w\tz\rend\r"},
  };
  test::WriteFile(dir / "in.txt", in);
  for (const auto& c : cases) {
    std::vector<std::string> args{"in.txt", "out.txt"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    Pack(args);
    EXPECT_EQ(code, 0) << c.level;
    EXPECT_EQ(Output("OUT.TXT"), c.out) << c.level;
    // The sizes are signed because level 0 can make the file larger: here 43 bytes become 65,
    // which the program reports as -22 bytes removed and 151.16%.
    const auto in_size = static_cast<int32_t>(in.size());
    const auto out_size = static_cast<int32_t>(c.out.size());
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.2f", 100.0 * out_size / in_size);
    EXPECT_EQ(said, Progress(c.level) + "  " + std::to_string(in_size - out_size) +
                        " bytes removed. Outfile-size is " + percent + "% of infile-size.\r\n")
        << c.level;
  }
}

TEST_F(TabSqzTest, EmptyInputAndLevelZeroGrowth) {
  test::WriteFile(dir / "empty.txt", "");
  // No line is read from an empty file, so no line end is written either, and the share is given
  // as 100% where 0 / 0 has no value.
  Pack({"empty.txt", "out.txt"});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Output("OUT.TXT"), "");
  EXPECT_EQ(said, Progress(1, "EMPTY.TXT") + "  0 bytes removed. Outfile-size is 100.00% of infile-size.\r\n");

  // Two TABs become 16 blanks, so 5 bytes grow to 19: 5 - 19 = -14, and 19 / 5 is 380%.
  test::WriteFile(dir / "tabs.txt", "\t\tx\r\n");
  Pack({"tabs.txt", "out.txt", "/0"});
  EXPECT_EQ(Output("OUT.TXT"), std::string(16, ' ') + "x\r\n");
  EXPECT_EQ(said, Progress(0, "TABS.TXT") + "  -14 bytes removed. Outfile-size is 380.00% of infile-size.\r\n");
}

TEST_F(TabSqzTest, AnInputOfWholeWindowsGetsNothingExtra) {
  auto repeat = [](const std::string& s, size_t n) {
    std::string r;
    for (size_t k = 0; k < n; ++k) r += s;
    return r;
  };
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      // 16-byte lines: the last line end closes the third window exactly.
      {repeat("abcd    efghij\r\n", 3072), repeat("abcd\tefghij\r\n", 3072)},
      // 22-byte lines: the input stops inside a line, which gets its line end.
      {repeat("word    next    tail\r\n", 2235).substr(0, 3 * 16384),
       repeat("word\tnext\ttail\r\n", 2234) + "word\r\n"},
  };
  for (const auto& c : cases) {
    // Both inputs must fill exactly three windows, or the end of the input would not meet the end
    // of a window. In the second, 2234 lines of 22 bytes take 49148 bytes, which leaves the four
    // of "word".
    ASSERT_EQ(c.in.size(), 3u * 16384);
    test::WriteFile(dir / "in.txt", c.in);
    Pack({"in.txt", "out.txt"});
    EXPECT_EQ(Output("OUT.TXT"), c.out);
  }
}

TEST_F(TabSqzTest, FileFailuresStopWithTheirCode) {
  // The address in the message depends on the build, so only its form is checked. A match of the
  // whole text also shows that no progress line was printed before the stop.
  const std::regex stop("Runtime error ([0-9]+) at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
  std::smatch match;

  Pack({"missing.txt", "out.txt"});
  EXPECT_EQ(code, 2);
  EXPECT_TRUE(std::regex_match(said, match, stop)) << said;
  EXPECT_FALSE(test::FileExists(dir / "OUT.TXT"));  // opened before the output exists

  Pack({"nodir\\missing.txt", "out.txt"});
  EXPECT_EQ(code, 3);
  EXPECT_FALSE(test::FileExists(dir / "OUT.TXT"));

  test::WriteFile(dir / "in.txt", "text\r\n");
  Pack({"in.txt", "nodir\\out.txt"});
  EXPECT_EQ(code, 3);
  EXPECT_TRUE(std::regex_match(said, match, stop)) << said;

  // The window is allocated before the output is created, so running out of heap here leaves no
  // file behind.
  Pack({"in.txt", "out.txt"}, 50);  // no heap for the input's window
  EXPECT_EQ(code, 203);
  EXPECT_TRUE(std::regex_match(said, match, stop)) << said;
  EXPECT_FALSE(test::FileExists(dir / "OUT.TXT"));

  // Writes to this device fail as on a full disk, and hosts without it skip the case. The output
  // opens normally, so the progress line comes before the error.
  if (test::FileExists("/dev/full")) {
    Pack({"in.txt", "C:\\DEV\\FULL"});
    EXPECT_EQ(code, 101);
    // The progress text becomes part of a pattern, so its dots and the backslashes of the path are
    // escaped first.
    EXPECT_TRUE(std::regex_match(said, match, std::regex(std::regex_replace(
                                        Progress(1, "IN.TXT", "C:\\DEV\\FULL"), std::regex("[.\\\\]"), "\\$&") +
                                    "Runtime error 101 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
        << said;
  }
}

TEST_F(TabSqzTest, ASmallHeapCutsLongLines) {
  // 3100 bytes beside the 16384-byte window: the work buffer is 1544 bytes, lines at most 1542.
  test::WriteFile(dir / "in.txt", "first   line\r\n" + std::string(3000, 'x') + "\r\nlast\r\n");
  // Half of the 3100 bytes is 1550, or 1544 in whole granules of 8, and two less is 1542. The run
  // of x has no break character, so it is cut at the limit and leaves 3000 - 1542 = 1458 for the
  // next line.
  Pack({"in.txt", "out.txt"}, 16384 + 100 + 3000);
  EXPECT_EQ(code, 0) << said;
  EXPECT_EQ(Output("OUT.TXT"),
            "first\tline\r\n" + std::string(1542, 'x') + "\r\n" + std::string(1458, 'x') + "\r\nlast\r\n");
}

// The reading and packing told character by character, as a reference: lines of at most
// `max_len` characters, cut after their last break character, TABs as blanks, then every TAB put
// in by replacing its blanks, blanks at the end removed.
std::string ModelPack(const std::string& in, size_t max_len, int level, const std::string& line_end) {
  auto is_end = [](uint8_t c) { return c == '\r' || c == '\n'; };
  std::string out;
  size_t pos = 0;
  while (pos < in.size()) {
    std::string line;
    // tab_rest counts the columns up to the next TAB stop. break_len is the length of the line
    // before its last break character, and break_pos is the input position just after that
    // character.
    size_t tab_rest = 8, break_len = 0, break_pos = 0;
    bool broke = false, ended = false;
    uint8_t end = 0;
    for (;;) {
      // A full line still looks at one more character: a line end there belongs to this line, so a
      // line of exactly max_len characters is not followed by an empty one. Reading it is within
      // bounds because the loop is left as soon as the input is used up.
      if (line.size() >= max_len) {
        const auto c = static_cast<uint8_t>(in[pos++]);
        if (is_end(c)) {
          ended = true;
          end = c;
          break;
        }
        --pos;
        // If the character that no longer fits is itself a break character, break_len equals the
        // line's length, so the line stays whole and that character starts the next one.
        if (c < 46) broke = true, break_len = line.size();
        // With max_len 6, "ab cdefgh" fills up as "ab cde". break_len is 2, so the line shrinks to
        // "ab " and reading resumes at "c". A break character in first place is ignored, and one
        // in last place needs no cut.
        if (broke && break_len > 0 && line.size() - break_len > 1) line.resize(break_len + 1), pos = break_pos;
        break;
      }
      const auto c = static_cast<uint8_t>(in[pos++]);
      if (c < 46) broke = true, break_len = line.size(), break_pos = pos;
      if (is_end(c)) {
        ended = true;
        end = c;
        break;
      }
      if (c == '\t') {
        size_t blanks = tab_rest;
        // A TAB fills the line to max_len - 1 at most and adds nothing when the line is already
        // that long.
        if (line.size() + blanks > max_len - 1) blanks = max_len - 1 > line.size() ? max_len - 1 - line.size() : 0;
        line.append(blanks, ' ');
        tab_rest = 8;
      } else {
        line += static_cast<char>(c);
        if (--tab_rest == 0) tab_rest = 8;
      }
      if (pos >= in.size()) break;
    }
    // A different line end character right after the first belongs to the same line end, so CR LF
    // and LF CR count once while CR CR gives an empty line. A line that was cut has no line end,
    // and nothing is skipped after it.
    if (ended && pos < in.size()) {
      const auto c = static_cast<uint8_t>(in[pos++]);
      if (!(is_end(c) && c != end)) --pos;
    }
    if (level > 0) {
      // This comes before the search for runs, so that 255s and blanks next to each other form a
      // single run.
      if (level == 3) std::replace(line.begin(), line.end(), '\xff', ' ');
      // i is an index into the line and col the column on the screen. They drift apart once a TAB
      // stands for several columns.
      size_t i = 0, col = 1;
      while (i < line.size()) {
        if (line[i] != ' ') {
          ++i, ++col;
          continue;
        }
        size_t j = i;
        while (i < line.size() && line[i] == ' ') ++i;
        size_t d = 8 - (col - 1) % 8;
        while (i - j >= d) {
          // Nine blanks from column 2 give d = 7: seven become a TAB, i moves back by 6 to stay at
          // the end of the run, and the two left are fewer than the next 8. A single blank before
          // a TAB stop stays, as a TAB would save nothing.
          if (d != 1) line.erase(j, d), line.insert(j, 1, '\t'), i -= d - 1;
          ++j, col += d, d = 8 - (col - 1) % 8;
        }
        col += i - j;
      }
      // In a line of blanks and TABs nothing is found, and npos + 1 wraps to 0, which empties the
      // line.
      line.erase(line.find_last_not_of(" \t") + 1);
    }
    out += line;
    if (!(line.empty() && level == 3)) out += line_end;
  }
  return out;
}

// Random texts across several windows: words, blank runs, TABs, character 255, the four line
// ends and CR CR, lines far longer than 255 characters with and without break characters, and
// heaps that cut lines at 1542 and 158 characters (half of what is left beside the window, in
// 8-byte granules) or at the longest line (65533).
TEST_F(TabSqzTest, PacksAsTheCharacterByCharacterModel) {
  // The fixed seed gives the same texts in each run, so a reported round can be repeated.
  std::mt19937 rng(7);
  struct Heap {
    uint32_t size;
    size_t max_len;
  } const heaps[] = {{0, 65533}, {16384 + 100 + 3000, 1542}, {16384 + 320, 158}};
  for (int round = 0; round < 24; ++round) {
    // The first round allows runs of up to 69199 letters, enough to pass the longest line of
    // 65533. The later texts are smaller to keep the 288 runs quick.
    const std::string in = round == 0 ? RandomText(rng, 70000, 69000) : RandomText(rng, 1 + rng() % 40000, 3000);
    test::WriteFile(dir / "in.txt", in);
    for (const Heap& heap : heaps) {
      for (int level = 0; level <= 3; ++level) {
        // Each line end at one level or another.
        std::vector<std::string> args{"in.txt", "out.txt", "/" + std::to_string(level)};
        if (level == 1) args.push_back("/C");
        if (level == 2) args.push_back("/L");
        const std::string line_end = level == 1 ? "\r" : level == 2 ? "\n" : "\r\n";
        Pack(args, heap.size);
        ASSERT_EQ(code, 0) << said;
        ASSERT_EQ(Output("OUT.TXT"), ModelPack(in, heap.max_len, level, line_end))
            << "round " << round << " level " << level << " heap " << heap.size;
      }
    }
  }
}

}  // namespace
}  // namespace quirn::txtpack
