#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "selfshow/compressor/compress_text.hpp"
#include "tests/selfshow/selfshow_fixture.hpp"

namespace quirn::test {
namespace {

// Can yield any byte value, NUL included, and gives the same text for the same seed, so a failing
// case can be repeated.
std::string RandomText(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string text(size, '\0');
  for (char& c : text) c = static_cast<char>(rng());
  return text;
}

TEST_F(SelfShowTest, ASuccessfulRunShowsItsEightLinesAndBuildsTheViewer) {
  const std::string text = "Self-viewing texts\r\nare compressed behind the viewer.\r\n";
  WriteFile(dir / "readme.txt", text);
  const SelfShowOutcome r = Run({"readme.txt"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.shown, ShownSuccess("README.TXT"));
  EXPECT_EQ(r.stdout, "");  // the console text does not go to standard output
  const std::string exe = ReadFile(dir / "README.EXE");
  ASSERT_GT(exe.size(), module.size());
  // The module is 19503 bytes of image, a 16-byte block, 6 bytes of file information at 19519 and
  // 116 bytes of tables from 19525, 19641 in all. Only the file information may differ in the
  // copy: four bytes for where the text starts, right behind the module, and two for its
  // uncompressed size.
  EXPECT_EQ(exe.substr(0, 19519), module.substr(0, 19519));
  EXPECT_EQ(Le32At(exe, 19519), module.size());
  EXPECT_EQ(Le16At(exe, 19523), text.size());
  EXPECT_EQ(exe.substr(19525, 116), module.substr(19525, 116));
  EXPECT_EQ(DecodedText(dir / "README.EXE"), text);
}

// The size field has two bytes, so 65535 is the largest size it can hold; 65536 would wrap to 0.
TEST_F(SelfShowTest, InputSizesUpTo65535AreTaken) {
  struct Case {
    size_t size;
    bool taken;
  } cases[] = {{0, true}, {65535, true}, {65536, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string text = RandomText(c.size, static_cast<uint32_t>(c.size));
    WriteFile(dir / "IN.TXT", text);
    // Without this the second case would meet the first one's IN.EXE and wait for an answer, and
    // the refused case could not tell a leftover from a new file.
    std::remove((dir / "IN.EXE").c_str());
    const SelfShowOutcome r = Run({"IN.TXT"});
    if (!c.taken) {
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.shown, std::string(kShownBanner) +
                             "-Searching inputfile...-'IN.TXT' found.\r\n-Checking inputsize...Inputfile too big!\n\r"
                             "(Must be smaller than 64KB. Try TABSQZ.EXE to make it smaller.)\x07\r\n");
      EXPECT_FALSE(FileExists(dir / "IN.EXE"));
      continue;
    }
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.shown, ShownSuccess("IN.TXT"));
    const std::string exe = ReadFile(dir / "IN.EXE");
    EXPECT_EQ(Le16At(exe, 19523), c.size);
    if (c.size == 0) {
      EXPECT_EQ(exe.size(), module.size() + 3);  // the end marker alone
    } else {
      EXPECT_EQ(DecodedText(dir / "IN.EXE"), text);
    }
  }
}

// The input is found whatever the case of its name, while a new file gets an upper-case name. A
// default name replaces what follows the last dot, so A.B.C becomes A.B.EXE; a given name is
// changed in case only.
TEST_F(SelfShowTest, TheDestinationIsNamedAfterTheInputOrAsGiven) {
  // The dot in the folder's name must not count as the start of an extension: readme has none, so
  // .EXE goes behind it.
  ASSERT_EQ(::mkdir((dir / "docs.v2").c_str(), 0755), 0);
  struct Case {
    std::vector<std::string> args;
    std::string input_file, shown_input, created;
  } cases[] = {
      {{"readme.txt"}, "readme.txt", "README.TXT", "README.EXE"},
      {{"readme.txt", "out.exe"}, "readme.txt", "README.TXT", "OUT.EXE"},
      {{"Notes.Txt", "view"}, "notes.txt", "NOTES.TXT", "VIEW"},  // no extension added
      {{"readme"}, "readme", "README", "README.EXE"},           // not READMEEXE
      {{"readme."}, "readme.", "README.", "README.EXE"},        // not README..EXE
      {{"docs.v2\\readme"}, "docs.v2/readme", "DOCS.V2\\README", "docs.v2/README.EXE"},
      {{"a.b.c"}, "a.b.c", "A.B.C", "A.B.EXE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    WriteFile(dir / c.input_file, "text");
    const SelfShowOutcome r = Run(c.args);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.shown, ShownSuccess(c.shown_input));
    EXPECT_EQ(DecodedText(dir / c.created), "text");
    // Several cases create README.EXE; left in place, it would make the next of them ask and wait
    // for a key.
    std::remove((dir / c.created).c_str());
  }
}

// Other keys, Enter and Esc among them, are passed over until Y or N arrives in either case; the
// terminal then shows the answer as a capital.
TEST_F(SelfShowTest, AnExistingDestinationIsOverwrittenOnlyAfterY) {
  struct Case {
    std::string keys;
    char answer;
  } cases[] = {{"x1\ry", 'Y'}, {"x1\rn", 'N'}, {"Y", 'Y'}, {"\x1bN", 'N'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    WriteFile(dir / "readme.txt", "the text");
    WriteFile(dir / "README.EXE", "an older file");
    const std::string prompt = "WARNING: Destination 'README.EXE' already exists! Overwrite? [YN]";
    std::string shown;
    auto run = StartUntilPrompt({"readme.txt"}, shown);
    tty.Type(c.keys);
    const SelfShowOutcome r = run.get();
    // StartUntilPrompt has already taken the output up to the question, so the outcome holds only
    // the rest.
    shown += r.shown;
    if (c.answer == 'Y') {
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_EQ(shown, ShownSuccess("README.TXT", prompt + "Y\r\n"));
      EXPECT_EQ(DecodedText(dir / "README.EXE"), "the text");
    } else {
      EXPECT_EQ(r.exit_code, 1);
      const std::string success = ShownSuccess("README.TXT", prompt + "N\r\n");
      EXPECT_EQ(shown, success.substr(0, success.find("-Copying")));
      EXPECT_EQ(ReadFile(dir / "README.EXE"), "an older file");
    }
  }
}

TEST_F(SelfShowTest, ATerminalThatGoesAwayDuringThePromptCountsAsNo) {
  WriteFile(dir / "readme.txt", "the text");
  WriteFile(dir / "README.EXE", "an older file");
  std::string shown;
  auto run = StartUntilPrompt({"readme.txt"}, shown);
  // With the terminal closed the outcome has no shown text, so only the exit code and the
  // untouched file are checked.
  tty.HangUp();
  EXPECT_EQ(run.get().exit_code, 1);
  EXPECT_EQ(ReadFile(dir / "README.EXE"), "an older file");
}

TEST_F(SelfShowTest, WrongCommandLinesGetTheUsageText) {
  const std::string usage = std::string(kShownBanner) +
                            "commandline: SELFSHOW.EXE <textfile> [<destination.EXE>]\n\r"
                            " - Makes a textfile self-executable, based on a small Quirn-version.\n\r"
                            "   (Fileviewer with softscrolling.) The actual text will be compressed, but\n\r"
                            "   it's original size MUST be lower than 64KB!\r\n";
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"a", "b", "c"}}) {
    const SelfShowOutcome r = Run(args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.shown, usage);
  }
}

// Each failure before the copy: its message behind its step text, exit code 1, no destination.
TEST_F(SelfShowTest, FailuresBeforeTheCopyLeaveNoDestination) {
  ModuleShape qovr;
  qovr.magic = "QOVR";
  // The default image has 19503 bytes and the block behind it 16. Keeping 10 bytes more ends
  // inside the block; keeping 19 leaves the block whole but just 3 of the 6 bytes of file
  // information.
  const std::string good_module = ViewerModule();
  struct Case {
    const char* what;
    std::string own_file;  // empty: none at all
    std::vector<std::string> args;
    std::string shown_tail;
  } cases[] = {
      {"missing input", DosImage(kOwnImageSize) + good_module, {"missing.txt"},
       "-Searching inputfile...Inputfile not found!\x07\r\n"},
      {"no own file", "", {"readme.txt"}, "-Checking EXE-Header...EXE-Header corrupted!\x07\r\n"},
      {"own file without a header", "XX" + good_module, {"readme.txt"},
       "-Checking EXE-Header...EXE-Header corrupted!\x07\r\n"},
      {"own file of 5 bytes", "MZ\x01\x00\x01", {"readme.txt"}, "-Checking EXE-Header...EXE-Header corrupted!\x07\r\n"},
      {"nothing behind the own image", DosImage(kOwnImageSize), {"readme.txt"},
       "-Checking ViewerModule...QuirnM corrupted!\x07\r\n"},
      {"module cut short inside its block", DosImage(kOwnImageSize) + good_module.substr(0, 19503 + 10),
       {"readme.txt"}, "-Checking ViewerModule...QuirnM corrupted!\x07\r\n"},
      {"module cut short before its file information", DosImage(kOwnImageSize) + good_module.substr(0, 19503 + 19),
       {"readme.txt"}, "-Checking ViewerModule...QuirnM corrupted!\x07\r\n"},
      {"module without an EXE header", DosImage(kOwnImageSize) + "PK" + good_module.substr(2), {"readme.txt"},
       "-Checking ViewerModule...QuirnM corrupted!\x07\r\n"},
      {"module block of the other magic", DosImage(kOwnImageSize) + ViewerModule(qovr), {"readme.txt"},
       "-Checking ViewerModule...QuirnM corrupted!\x07\r\n"},
  };
  WriteFile(dir / "readme.txt", "text");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp has installed a good own file, which would otherwise stay for the case that needs
    // none.
    std::remove(OwnFilePath().c_str());
    if (!c.own_file.empty()) WriteFile(OwnFilePath(), c.own_file);
    const SelfShowOutcome r = Run(c.args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.shown.ends_with(c.shown_tail)) << r.shown;
    EXPECT_FALSE(FileExists(dir / "README.EXE"));
    EXPECT_FALSE(FileExists(dir / "MISSING.EXE"));
  }
}

}  // namespace
}  // namespace quirn::test
