// Runs of the built program: console bytes, exit codes and output files, and packed texts
// checked against GNU expand.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <regex>

#include "tests/support/started_process.hpp"
#include "tests/support/test_support.hpp"

namespace quirn::txtpack {
namespace {

struct TabSqzProgramTest : ::testing::Test {
  test::TempDir dir;

  // The working directory of the run is the temporary folder, so tests can pass bare file names
  // and find the files under `dir`.
  test::RunResult Tabsqz(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
    std::vector<std::string> argv{test::BinPath("tabsqz")};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::Run(argv, dir.path(), env);
  }
  // The console after the banner line, which must come first.
  static std::string AfterBanner(const std::string& out) {
    // Searching backward from position 0 can match only at the very start, which makes this a test
    // for a prefix.
    EXPECT_EQ(out.rfind("\nTABSQZ V1.3  ", 0), 0u) << out;
    // Without a CR LF, find gives npos and adding 2 wraps round to 1; the minimum then keeps
    // substr from throwing on empty output.
    return out.substr(std::min(out.find("\r\n") + 2, out.size()));
  }
  static std::string Expand(const std::string& text) {
    // The C locale makes expand count each byte as one column, so a byte such as 255 does not
    // depend on the host's character set.
    const test::RunResult r = test::Run({"/usr/bin/expand"}, "", {{"LC_ALL", "C"}}, text);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out;
  }
};

TEST_F(TabSqzProgramTest, ConsoleAndOutputOfFinishedRuns) {
  // 14 + 2 + 5 = 21 bytes. Level 1 writes 5 + 2 + 4 = 11 of them, 52.38%; level 0 writes 13 + 1 +
  // 10 = 24, which is why its count of removed bytes is -3.
  test::WriteFile(dir / "in.txt", "a       b   \r\n\r\n  \tx\n");
  struct Case {
    std::vector<std::string> args;
    std::string said;
    std::string out;
  };
  const Case cases[] = {
      {{"in.txt", "out.txt"},
       "-Compressing 'IN.TXT' to 'OUT.TXT' with Level 1...  10 bytes removed. Outfile-size is 52.38% of infile-size.\r\n",
       "a\tb\r\n\r\n\tx\r\n"},
      {{"in.txt", "out.txt", "/3", "/l"},
       "-Compressing 'IN.TXT' to 'OUT.TXT' with Level 3...  14 bytes removed. Outfile-size is 33.33% of infile-size.\r\n",
       "a\tb\n\tx\n"},
      {{"in.txt", "out.txt", "/0", "/C"},
       "-Compressing 'IN.TXT' to 'OUT.TXT' with Level 0...  -3 bytes removed. Outfile-size is 114.29% of infile-size.\r\n",
       "a       b   \r\r        x\r"},
  };
  // The runs share one output file. The second result, 7 bytes, is shorter than the first, 11
  // bytes, so the exact comparison also shows that nothing of an earlier run stays behind.
  for (const auto& c : cases) {
    const test::RunResult r = Tabsqz(c.args);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(AfterBanner(r.out), c.said);
    EXPECT_EQ(test::ReadFile(dir / "OUT.TXT"), c.out);
  }
}

TEST_F(TabSqzProgramTest, StopsAndRefusals) {
  test::WriteFile(dir / "in.txt", "x\r\n");
  const std::string stop = "Runtime error %d at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n";
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    int code;
    std::string said;  // a regular expression
  };
  // Refusals by the program itself exit with 1; a runtime error exits with its own number, here 2
  // for a missing input and 203 for a heap too small.
  const Case cases[] = {
      {{"in.txt", "in.TXT"}, {}, 1, "ERROR: Infile and outfile must be different!\r\n"},
      {{"in.txt", "out.txt", "/4"}, {}, 1, "Unknown compression-level: 4\r\n"},
      {{"nofile.txt", "out.txt"}, {}, 2, "Runtime error 2 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"},
      {{"in.txt", "out.txt"}, {{"QUIRN_HEAP_SIZE", "100"}}, 203, "Runtime error 203 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"},
  };
  for (const auto& c : cases) {
    const test::RunResult r = Tabsqz(c.args, c.env);
    EXPECT_EQ(r.exit_code, c.code) << r.out;
    const std::string said = AfterBanner(r.out);
    // regex_match has to cover the whole text, so no progress line may come before the message.
    // The address is checked only for its form, four hex digits on each side.
    EXPECT_TRUE(std::regex_match(said, std::regex(c.said))) << said;
    EXPECT_FALSE(test::FileExists(dir / "OUT.TXT"));
  }
}

// A disk that fills, whether the host says so or the fault setting: the run ends with the write
// error and leaves nothing of its output; an older output comes through byte for byte.
TEST_F(TabSqzProgramTest, AFailedWriteLeavesNoOutputAndTheOlderFileAsItWas) {
  std::string in;
  for (int i = 0; i < 20000; ++i) in += "line " + std::to_string(i) + "        end\r\n";
  test::WriteFile(dir / "in.txt", in);
  const std::string older = "the older output\r\n";
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    std::map<std::string, std::string> env;
  } cases[] = {
      // The host refuses to let the file grow past a limit: the write comes up short.
      {"host limit", {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 40; exec \"$0\" in.txt out.txt", test::BinPath("tabsqz")}, {}},
      {"fault setting", {test::BinPath("tabsqz"), "in.txt", "out.txt"}, {{"QUIRN_DISK_FULL_AFTER", "70000"}}},
  };
  for (const auto& c : cases) {
    for (const bool existing : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (existing ? ", existing output" : ", no output yet"));
      std::filesystem::remove(dir / "out.txt");
      if (existing) test::WriteFile(dir / "out.txt", older);
      const test::RunResult r = test::Run(c.argv, dir.path(), c.env);
      EXPECT_EQ(r.exit_code, 101) << r.out;
      EXPECT_TRUE(std::regex_search(r.out, std::regex("with Level 1\\.\\.\\.Runtime error 101 at "))) << r.out;
      if (existing) {
        EXPECT_EQ(test::ReadFile(dir / "out.txt"), older);
      } else {
        EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
      }
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), existing ? 2 : 1);
    }
  }
}

// SIGINT, SIGTERM or SIGHUP while the output is being written: the run ends by the signal and
// the older output comes through byte for byte, with nothing of the run left beside it.
TEST_F(TabSqzProgramTest, AnEndingSignalWhileWritingLeavesTheOlderOutputAsItWas) {
  std::string in;
  for (int i = 0; i < 300000; ++i) in += "line " + std::to_string(i) + "        end\r\n";
  test::WriteFile(dir / "in.txt", in);
  const std::string older = "the older output\r\n";
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(::strsignal(sig));
    const auto prepare = [&] { test::WriteFile(dir / "out.txt", older); };
    EXPECT_EQ(test::SignalMidWrite(dir.path(), {test::BinPath("tabsqz"), "in.txt", "out.txt"}, sig, prepare), 128 + sig);
    EXPECT_EQ(test::ReadFile(dir / "out.txt"), older);
    EXPECT_FALSE(test::HoldsHiddenFile(dir.path()));
  }
}

// Names are held in 255 characters: a longer one is refused before any file is touched, rather
// than cut to the name of another file.
TEST_F(TabSqzProgramTest, NamesLongerThan255CharactersAreRefused) {
  test::WriteFile(dir / "in.txt", "a        b\r\n");
  for (const size_t length : {256u, 300u}) {
    // The cut name names an existing file, which must stay untouched.
    const std::string cut_dir(200, 'd');
    std::filesystem::create_directory(dir / cut_dir);
    const std::string long_out = cut_dir + "/" + std::string(length - cut_dir.size() - 1, 'o');
    const std::string cut_name = long_out.substr(0, 255);
    test::WriteFile(dir / cut_name, "precious");
    struct Case {
      std::vector<std::string> args;
      const char* message;
    } cases[] = {
        {{"in.txt", long_out}, "ERROR: Outfile name longer than 255 characters!\r\n"},
        {{long_out, "new.txt"}, "ERROR: Infile name longer than 255 characters!\r\n"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(length) + " " + c.message);
      const test::RunResult r = Tabsqz(c.args);
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_TRUE(r.out.ends_with(c.message)) << r.out;
      EXPECT_EQ(test::ReadFile(dir / cut_name), "precious");
      EXPECT_FALSE(test::FileExists(dir / "NEW.TXT"));
    }
    std::filesystem::remove_all(dir / cut_dir);
  }
}

// Started with its standard output closed, the program's messages must not land in the files it
// opens (they would take the lowest free descriptor).
TEST_F(TabSqzProgramTest, AClosedStandardOutputTakesNoFile) {
  test::WriteFile(dir / "in.txt", "a        b\r\n");
  // The reference run has its console open and is otherwise the same, so a difference between the
  // two outputs can only come from the closed descriptor.
  ASSERT_EQ(Tabsqz({"in.txt", "ref.txt"}).exit_code, 0);
  const test::RunResult r =
      test::Run({"/bin/sh", "-c", "exec \"$0\" in.txt out.txt >&-", test::BinPath("tabsqz")}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(test::ReadFile(dir / "in.txt"), "a        b\r\n");
  EXPECT_EQ(test::ReadFile(dir / "OUT.TXT"), test::ReadFile(dir / "REF.TXT"));
}

// Random texts of words, blanks, TABs and character 255: expanding the packed text gives the
// expanded input without blanks at line ends (levels 1 and 2; at level 3 with 255 as a blank and
// no empty lines), and level 0 gives the expanded input itself.
TEST_F(TabSqzProgramTest, PackedTextExpandsToTheInput) {
  // The fixed seed and the plain remainder in `pick` give the same texts on every run and with
  // every standard library, so a failing round can be repeated.
  std::mt19937 rng(20240611);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 40; ++round) {
    std::string in;
    const int lines = 1 + pick(40);
    for (int l = 0; l < lines; ++l) {
      const int len = pick(4) == 0 ? 0 : pick(120);
      for (int k = 0; k < len; ++k) {
        const int r = pick(20);
        in += r < 8 ? ' ' : r < 10 ? '\t' : r == 10 ? '\xff' : static_cast<char>('a' + pick(26));
      }
      if (l + 1 < lines || pick(2)) in += '\n';
    }
    test::WriteFile(dir / "in.txt", in);
    // The program ends an unfinished last line itself, so the expected text gets that LF too. An
    // empty input has no line to end and stays empty.
    const std::string whole = in.empty() || in.back() == '\n' ? in : in + "\n";
    const std::string expanded = Expand(whole);

    for (int level = 0; level <= 3; ++level) {
      std::string want;
      // Each line of `expanded` ends with LF, so the search always succeeds and `end` is a valid
      // position.
      for (size_t at = 0; at < expanded.size();) {
        const size_t end = expanded.find('\n', at);
        std::string line = expanded.substr(at, end - at);
        at = end + 1;
        if (level == 3) std::replace(line.begin(), line.end(), '\xff', ' ');
        // The 255 bytes are replaced first, so at level 3 those at the end of a line are trimmed
        // too. For a line of blanks only, npos + 1 is 0 and the whole line is erased.
        if (level > 0) line.erase(line.find_last_not_of(' ') + 1);
        if (level == 3 && line.empty()) continue;
        want += line + "\n";
      }
      const test::RunResult r = Tabsqz({"in.txt", "out.txt", "/" + std::to_string(level), "/L"});
      ASSERT_EQ(r.exit_code, 0) << r.out;
      const std::string packed = test::ReadFile(dir / "OUT.TXT");
      // Level 0 leaves no TABs, so its bytes compare directly. The other levels are expanded again
      // first, since what must be kept is the column of each character.
      if (level == 0)
        EXPECT_EQ(packed, want) << testing::PrintToString(in);
      else
        EXPECT_EQ(Expand(packed), want) << "level " << level << " " << testing::PrintToString(in);
      if (level > 0) {
        EXPECT_EQ(packed.find(" \n"), std::string::npos);
        EXPECT_EQ(packed.find("\t\n"), std::string::npos);
      }
    }
  }
}

}  // namespace
}  // namespace quirn::txtpack
