// UTF-8 texts: SELFSHOW warns of them and converts them with /U, qpack gives a stored text
// back in UTF-8, and console programs show code page 437 text on a UTF-8 terminal.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/pseudo_terminal.hpp"
#include "tests/support/test_support.hpp"

namespace quirn::test {
namespace {

// Runs the built programs as child processes and compares what they print and store, byte for
// byte. The SelfShow helper packs in.txt of a temporary folder into IN.EXE, and StoredText takes
// the text out again through qpack, so these tests cover both programs at once. ShownOnTerminal
// serves the quirncfg test, where the output depends on whether standard output is a terminal and
// on its character set.
const std::string kUtf8Text =
    "\xE2\x80\x98triggers-pending\xE2\x80\x99 \xC2\xABPackages\xC2\xBB \xE2\x80\x94 "
    "caf\xC3\xA9\xE2\x80\xA6 \xE2\x98\x83\r\n";
// What /U must make of kUtf8Text. The guillemets and the e acute have codes of their own (AE, AF,
// 82); the two quotes, the dash, the ellipsis and the snowman do not and become ', ', -, ... and
// ?, which are the 5 replaced characters the conversion reports.
const std::string kCp437Text = "'triggers-pending' \xAEPackages\xAF - caf\x82... ?\r\n";
const std::string kWarning =
    "-Checking inputsize...Ok.\r\n"
    "-WARNING: Inputfile is UTF-8 text; the viewer shows codepage 437. (Use /U to convert it.)\r\n"
    "-Checking EXE-Header...";

// SELFSHOW in `dir` without a terminal: its console text comes on standard error.
RunResult SelfShow(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), BinPath("selfshow"));
  return quirn::test::Run(args, dir.path(), {{"QUIRN_TTY", "/nonexistent"}});
}

std::string StoredText(const TempDir& dir, const std::string& exe, bool utf8 = false) {
  std::vector<std::string> argv{BinPath("qpack"), "x", dir / exe};
  if (utf8) argv.push_back("--utf8");
  const RunResult r = quirn::test::Run(argv);
  // EXPECT, since ASSERT cannot be used in a function that returns a value; after a failure the
  // caller still compares whatever qpack printed.
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

TEST(SelfShowUtf8, WarnsOfUtf8AndKeepsTheTextByteForByte) {
  struct Case {
    const char* what;
    std::string text;
    bool warns;
  } cases[] = {
      {"UTF-8", kUtf8Text, true},
      {"ASCII", "plain\r\n", false},
      {"code page 437", kCp437Text, false},
      {"Latin-1", "caf\xE9\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / "in.txt", c.text);
    const RunResult r = SelfShow(dir, {"in.txt"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // Comparing with c.warns checks absence as well as presence. The shorter search on the next
    // line also catches a warning that appears in another place or with other lines around it,
    // which would slip past the full kWarning in the cases that expect none.
    EXPECT_EQ(r.err.find(kWarning) != std::string::npos, c.warns) << r.err;
    EXPECT_EQ(r.err.find("WARNING: Inputfile is UTF-8") != std::string::npos, c.warns);
    EXPECT_EQ(StoredText(dir, "IN.EXE"), c.text);
  }
}

TEST(SelfShowUtf8, SlashUConvertsToCodePage437AndTheViewerShowsIt) {
  TempDir dir;
  WriteFile(dir / "in.txt", kUtf8Text);
  const RunResult r = SelfShow(dir, {"/u", "in.txt"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("-'IN.TXT' found.\r\n-Converting UTF-8 to codepage 437...Ok. (5 characters replaced)\r\n"
                       "-Checking inputsize...Ok.\r\n-Checking EXE-Header..."),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("WARNING"), std::string::npos);
  EXPECT_EQ(StoredText(dir, "IN.EXE"), kCp437Text);

  WriteFile(dir / "script.txt", "500 cells screen.txt\n+100 press Esc\n");
  const RunResult view = quirn::test::Run({dir / "IN.EXE"}, dir.path(),
                                          {{"QUIRN_DISPLAY", "headless"}, {"QUIRN_CLOCK", "virtual"},
                                           {"QUIRN_INPUT", dir / "script.txt"}});
  EXPECT_EQ(view.exit_code, 0);
  const std::string screen = ReadFile(dir / "screen.txt");
  // The text holds single spaces only, so the first double space marks where the blank rest of the
  // screen row begins.
  EXPECT_EQ(screen.substr(0, screen.find("  ")),
            "'triggers-pending' \xC2\xABPackages\xC2\xBB - caf\xC3\xA9... ?");
}

TEST(SelfShowUtf8, TheSizeLimitHoldsForTheConvertedText) {
  TempDir dir;
  std::string accents;
  for (int i = 0; i < 40000; ++i) accents += "\xC3\xA9";  // 80,000 bytes, 40,000 characters
  WriteFile(dir / "in.txt", accents);
  RunResult r = SelfShow(dir, {"in.txt"});
  // The same file is refused as it stands and accepted with /U, where each two-byte character
  // shrinks to the single byte 82.
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("Inputfile too big!"), std::string::npos);
  r = SelfShow(dir, {"in.txt", "/U"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(StoredText(dir, "IN.EXE"), std::string(40000, '\x82'));
  // Ellipses keep the size: 22,000 of them are 66,000 bytes either way.
  std::string dots;
  for (int i = 0; i < 22000; ++i) dots += "\xE2\x80\xA6";
  WriteFile(dir / "in.txt", dots);
  r = SelfShow(dir, {"in.txt", "out.exe", "/U"});
  EXPECT_EQ(r.exit_code, 1);
  // The replacement count stands before the refusal, which shows that the size is checked after
  // the conversion.
  EXPECT_NE(r.err.find("(22000 characters replaced)\r\n-Checking inputsize...Inputfile too big!"), std::string::npos);
}

TEST(QpackUtf8, GivesAStoredCodePage437TextBackAsUtf8) {
  TempDir dir;
  // The literal is split because a hex escape takes every hex digit that follows: c, a and f would
  // otherwise be read as part of \xAB.
  const std::string utf8 = "\xC2\xAB" "caf\xC3\xA9\xC2\xBB \xE2\x94\x80\xE2\x94\x80\r\n";
  WriteFile(dir / "in.txt", utf8);
  ASSERT_EQ(SelfShow(dir, {"in.txt", "/U"}).exit_code, 0);
  EXPECT_EQ(StoredText(dir, "IN.EXE"), "\xAE" "caf\x82\xAF \xC4\xC4\r\n");
  // Each character here has its own code page 437 code, so the way back is exact; kUtf8Text with
  // its replaced characters could not pass this.
  EXPECT_EQ(StoredText(dir, "IN.EXE", true), utf8);
  // To a file as well, with the option in front.
  ASSERT_EQ(quirn::test::Run({BinPath("qpack"), "x", "--utf8", dir / "IN.EXE", dir / "back.txt"}).exit_code, 0);
  EXPECT_EQ(ReadFile(dir / "back.txt"), utf8);
}

// A program run with its standard output on a pseudo-terminal; what the terminal showed.
std::string ShownOnTerminal(const std::vector<std::string>& argv, const std::string& cwd, const std::string& lang) {
  PseudoTerminal tty;
  const pid_t pid = ::fork();
  // The child redirects only its standard output. LC_ALL and LC_CTYPE outrank LANG and are removed
  // so that `lang` decides the character set. It leaves through _exit, which skips the test
  // process's exit handlers, and 126 or 127 fails the status check in the parent.
  if (pid == 0) {
    const int fd = ::open(tty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0 || ::dup2(fd, 1) < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::setenv("LANG", lang.c_str(), 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_CTYPE");
    ::setenv("PATH", "/nonexistent", 1);
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which stay alive until execv replaces the
    // process.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return tty.ShownSoFar();
}

TEST(ConsoleOnUtf8Terminal, CodePage437TextIsShownAsItsCharacters) {
  TempDir dir;
  std::filesystem::copy_file(BinPath("quirncfg"), dir / "quirncfg");
  std::filesystem::permissions(dir / "quirncfg", std::filesystem::perms::owner_all);
  std::string rule;
  for (int i = 0; i < 76; ++i) rule += "\xE2\x94\x80";
  // The rule is 76 characters of three bytes, so 228 bytes plus CR LF are compared here, against
  // 76 + 2 = 78 where the bytes come unconverted.
  EXPECT_EQ(ShownOnTerminal({dir / "quirncfg"}, dir.path(), "C.UTF-8").substr(0, rule.size() + 2), rule + "\r\n");
  // A terminal of another character set, and a redirection, get the bytes.
  EXPECT_EQ(ShownOnTerminal({dir / "quirncfg"}, dir.path(), "C").substr(0, 78), std::string(76, '\xC4') + "\r\n");
  // LANG names UTF-8 here too, yet the bytes stay as they are: the locale alone must not trigger
  // the conversion.
  const RunResult piped =
      quirn::test::Run({dir / "quirncfg"}, dir.path(), {{"LANG", "C.UTF-8"}, {"PATH", "/nonexistent"}});
  EXPECT_EQ(piped.out.substr(0, 78), std::string(76, '\xC4') + "\r\n");
}

}  // namespace
}  // namespace quirn::test
