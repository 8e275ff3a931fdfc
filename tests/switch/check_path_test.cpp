// Checking paths and finding programs, on the machine's DOS.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "switch/check_path.hpp"
#include "tests/switch/run_fixture.hpp"

namespace quirn::switcher {
namespace {

class CheckPathTest : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    ASSERT_EQ(::mkdir("sub", 0777), 0);
    test::WriteFile(cwd + "/sub/file.txt", "x");
    test::WriteFile(cwd + "/ro.com", "x");
    ::chmod((cwd + "/ro.com").c_str(), 0444);
    settings.Set("DRIVE_N", "notready");
    StartSwitcher();
  }
};

TEST_F(CheckPathTest, SplitsChecksAndCanonicalisesPaths) {
  const std::string here = cwd_dos;
  const std::string parent2 = "C:\\";  // the temporary folder lies two levels below the root
  const struct {
    std::string input;
    int result;
    std::string full;
  } cases[] = {
      {"sub\\file.txt", 0x202E, here + "\\SUB\\file.txt"},
      {" \tsub/file.txt", 0x202E, here + "\\SUB\\file.txt"},
      {"c:sub\\file.txt", 0x203E, here + "\\SUB\\file.txt"},
      {"sub\\nothere.txt", 0x000E, here + "\\SUB\\nothere.txt"},
      {"sub\\longername.text", 0x000E, here + "\\SUB\\longerna.tex"},
      {"sub", 0x1008, "C:SUB\\"},
      {"sub\\", 0x1008, here + "\\SUB\\"},
      {"", 0x1000, here + "\\"},
      {"...", 0x1008, parent2},
      {"sub\\..", 0x1008, here + "\\"},
      {"*.txt", 0x0007, "C:*.txt"},
      {"sub\\f?le", 0x000D, here + "\\SUB\\f?le"},
      {"..x", -3, ""},
      {"q:x", -1, ""},
      {"1:x", -4, ""},
      {"n:x", -6, ""},
      {"missing\\x", -2, ""},
      {std::string(70, 'a') + "\\x", -5, ""},
  };
  for (const auto& c : cases) {
    PathParts parts;
    ShortString full;
    EXPECT_EQ(CheckPath(*s, ShortString(c.input), parts, full), c.result) << c.input;
    EXPECT_EQ(full, c.full) << c.input;
  }
  // The check leaves the current directory and the critical-error vector as they were.
  char buf[4096];
  EXPECT_EQ(std::string(::getcwd(buf, sizeof buf)), cwd);
  EXPECT_NE(m->memory.Vector(0x24), s->critical_error_routine);
}

TEST_F(CheckPathTest, ExtensionTrialNeedsAFileThatOpensForWriting) {
  const struct {
    const char* name;
    int kind;
  } cases[] = {
      {"RO.COM", 1},   // found by the directory search
      {"RO", 0},       // the trial opens for reading and writing
      {"sub\\FILE.TXT", 1},
      {"sub\\file.bat", 0},
      {"N:PROG", -6},  // the drive is not ready: no DOS prompt, a critical error
  };
  for (const auto& c : cases) {
    ShortString name(c.name);
    EXPECT_EQ(ResolveProgram(*s, name), c.kind) << c.name;
  }
}

}  // namespace
}  // namespace quirn::switcher
