// The conventions of a Linux command line that every program keeps: --help and --version as
// the only argument, and a run-time error stop that says on standard error what failed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.hpp"

namespace quirn::test {
namespace {

struct Program {
  const char* name;
  const char* usage;  // how its --help text begins
};

const Program kPrograms[] = {
    {"quirncfg", "usage: quirncfg [EXEFILE]\n"},
    {"tabsqz", "usage: tabsqz <infile> <outfile> [/<Level>] [/C|/L]\n"},
    {"switch", "usage: switch [PARAMS...]\n"},
    {"selfshow", "usage: selfshow <textfile> [<destination.EXE>] [/U]\n"},
    {"quirnm", "usage: quirnm\n"},
    {"qpack", "qpack: the codec of self-viewing texts.\n"},
    {"COMMAND.COM", "usage: COMMAND.COM [/C NAME ARGS]\n"},
    {"vgashot", "usage: vgashot SCRIPT OUT.png\n"},
};

TEST(StandardOptions, HelpAloneShowsTheUsageOnStandardOutput) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    TempDir dir;
    const RunResult r = quirn::test::Run({BinPath(p.name), "--help"}, dir.path(), {{"QUIRN_TTY", "/nonexistent"}});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out.substr(0, std::string(p.usage).size()), p.usage);
    EXPECT_EQ(r.err, "");
    // Nothing was taken for a file: no file named --help or --HELP came into being.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

TEST(StandardOptions, VersionAloneIsOneLineWithTheSuitesVersion) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const RunResult r = quirn::test::Run({BinPath(p.name), "--version"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, std::string(p.name) + " (Quirn tools) " QUIRN_VERSION "\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST(StandardOptions, AnAnswerThatCannotBeWrittenFails) {
  for (const Program& p : kPrograms) {
    for (const char* option : {"--help", "--version"}) {
      SCOPED_TRACE(std::string(p.name) + " " + option);
      const RunResult r = quirn::test::Run({"/bin/sh", "-c", "exec \"$0\" \"$1\" >/dev/full", BinPath(p.name), option});
      EXPECT_NE(r.exit_code, 0);
    }
  }
}

TEST(StandardOptions, TheManualPagesAreNamedInTheHelpOfTheSuitesPrograms) {
  for (const char* name : {"quirncfg", "tabsqz", "switch", "selfshow", "quirnm"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(quirn::test::Run({BinPath(name), "--help"}).out.find(std::string(name) + "(1)"), std::string::npos);
  }
}

TEST(StandardOptions, WithOtherArgumentsTheOptionIsAFileName) {
  TempDir dir;
  WriteFile(dir / "--help", "a       b\r\n");
  // ./--help is the file; so is --help beside a second argument.
  RunResult r = quirn::test::Run({BinPath("tabsqz"), "./--help", "out.txt"}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(ReadFile(dir / "OUT.TXT"), "a\tb\r\n");
  r = quirn::test::Run({BinPath("tabsqz"), "--help", "other.txt"}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(ReadFile(dir / "OTHER.TXT"), "a\tb\r\n");
  // quirncfg takes its one argument as the executable to configure.
  std::filesystem::copy_file(BinPath("quirncfg"), dir / "quirncfg");
  std::filesystem::permissions(dir / "quirncfg", std::filesystem::perms::owner_all);
  r = quirn::test::Run({dir / "quirncfg", "./--version"}, dir.path(), {{"PATH", "/nonexistent"}});
  EXPECT_NE(r.out.find("\\--VERSION ...Failed!\r\n    !!ERROR: File not found !!"), std::string::npos) << r.out;
}

// A run-time error stop: its console line as before, and one line on standard error.
struct ErrorCase {
  const char* what;
  std::vector<std::string> args;
  int code;
  std::string explanation;  // with @ for the test folder
};

TEST(RunTimeErrorStop, NamesTheProgramTheFileAndTheMeaning) {
  const ErrorCase cases[] = {
      {"missing input", {"tabsqz", "nofile.txt", "x.out"}, 2,
       "tabsqz: NOFILE.TXT (@/NOFILE.TXT): file not found (DOS error 2)"},
      {"folder as input", {"tabsqz", "folder", "x.out"}, 5, "tabsqz: FOLDER (@/folder): access denied (DOS error 5)"},
      {"output in a missing folder", {"tabsqz", "in.txt", "nodir/x.out"}, 3,
       "tabsqz: NODIR/X.OUT (@/NODIR/X.OUT): path not found (DOS error 3)"},
      {"too little memory", {"selfshow", "in.txt"}, 203, "selfshow: a memory request of "},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    WriteFile(dir / "in.txt", "text\r\n");
    std::vector<std::string> argv = c.args;
    argv[0] = BinPath(argv[0]);
    const RunResult r = quirn::test::Run(argv, dir.path(),
                            {{"QUIRN_TTY", "/nonexistent"}, {"QUIRN_HEAP_SIZE", c.code == 203 ? "20000" : ""}});
    EXPECT_EQ(r.exit_code, c.code);
    EXPECT_NE(r.out.find("Runtime error " + std::to_string(c.code) + " at "), std::string::npos) << r.out;
    std::string expected = c.explanation;
    if (const size_t at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, dir.path());
    // The last line of standard error (SELFSHOW's console text, without a terminal, is there too).
    const size_t at = r.err.rfind(expected);
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n', at), r.err.size() - 1) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - 2), ")\n");
  }
}

TEST(RunTimeErrorStop, SwitchWithoutItsMenuFileNamesIt) {
  TempDir dir;
  std::filesystem::copy_file(BinPath("switch"), dir / "switch");
  std::filesystem::permissions(dir / "switch", std::filesystem::perms::owner_all);
  const RunResult r = quirn::test::Run({dir / "switch"}, dir.path());
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.out.substr(0, 18), "Runtime error 2 at");
  std::string dos_dir = "C:" + dir.path();
  for (char& c : dos_dir) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(r.err, "switch: " + dos_dir + "\\SWITCH.INI (" + dir.path() +
                       "/SWITCH.INI): file not found (DOS error 2)\n");
}

}  // namespace
}  // namespace quirn::test
