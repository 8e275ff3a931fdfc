/*
 * Runs the built selfshow program from end to end, with a stub as its viewer, and checks the files
 * it writes, their modes, its messages and its exit codes. Before a test body starts, the fixture
 * joins host, stub and a handmade tail into one program in a temporary folder. The tests put a
 * readme.txt there and start a program with that folder as its current directory, so relative
 * names and the resulting README.EXE stay inside it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstring>

#include "tests/selfshow/selfshow_fixture.hpp"
#include "tests/support/started_process.hpp"
#include "tests/support/test_support.hpp"

namespace quirn::test {
namespace {

// The built program with the viewer stand-in attached: a host module whose tail is made here.
class SelfShowProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string stub = ReadFile(QUIRN_VIEWER_STUB);
    // The pieces of the tail before QCF1 take 4 + 4 + 2 + 4 + 2 + 6 = 22 bytes, so this is the
    // file offset at which QCF1 will stand. Whoever changes those pieces must change the 22 with
    // them.
    const uint32_t table_start = static_cast<uint32_t>(stub.size()) + 22;
    std::string tail = "QOVS\xFF\xFF\xFF\xFF" + std::string(2, '\0');
    // Low byte first: 0x00012345 would be stored as 45 23 01 00.
    for (int i = 0; i < 4; ++i) tail += static_cast<char>(table_start >> (8 * i));
    tail += std::string("\x74\x00", 2) + std::string(6, '\0') + "QCF1" + std::string(112, '\0');
    WriteFile(dir / "quirnm", stub + tail);
    const RunResult attached =
        test::Run({std::string(QUIRN_HOST_DIR) + "/attach-module", std::string(QUIRN_HOST_DIR) + "/selfshow",
             dir / "quirnm", dir / "selfshow"});
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without the
    // attached program.
    ASSERT_EQ(attached.exit_code, 0) << attached.err;
  }
  RunResult SelfShow(const std::vector<std::string>& args, const std::string& input = "") {
    std::vector<std::string> argv{dir / "selfshow"};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::Run(argv, dir.path(), {{"QUIRN_TTY", "/dev/null"}}, input);
  }
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // The mask drops the file type and keeps the permission, set-id and sticky bits.
    return st.st_mode & 07777;
  }

  TempDir dir;
};

TEST_F(SelfShowProgramTest, TheDestinationIsAProgramThatShowsTheText) {
  const std::string text = "A text that the viewer shows.\r\n";
  WriteFile(dir / "readme.txt", text);
  for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
    SCOPED_TRACE(mask);
    // Without this the second pass would meet the file of the first one and test overwriting
    // instead of creation.
    std::remove((dir / "README.EXE").c_str());
    // The mask belongs to the whole process and is inherited by the child. It is put back before
    // the assertion below, which may leave the test early. The expected modes are 0755, 0700 and
    // 0775.
    const mode_t saved = ::umask(mask);
    const RunResult r = SelfShow({"readme.txt"});
    ::umask(saved);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(ModeOf(dir / "README.EXE"), 0777 & ~mask);
    const RunResult viewed = test::Run({dir / "README.EXE"});
    EXPECT_EQ(viewed.exit_code, 0) << viewed.err;
    EXPECT_EQ(viewed.out, text);
  }
}

TEST_F(SelfShowProgramTest, WithoutATerminalTheTextGoesToStandardErrorAndKeysComeFromStandardInput) {
  WriteFile(dir / "readme.txt", "text");
  const RunResult first = SelfShow({"readme.txt"});
  EXPECT_EQ(first.exit_code, 0);
  EXPECT_EQ(first.out, "");
  EXPECT_EQ(first.err, ShownSuccess("README.TXT"));
  const std::string prompt = "WARNING: Destination 'README.EXE' already exists! Overwrite? [YN]";
  struct Case {
    std::string input;
    char answer;
  } cases[] = {{"", 'N'}, {"x\n", 'N'}, {"q1y", 'Y'}, {"n", 'N'}};
  // Input that ends without a Y or N counts as N, as for "" and "x\n"; in "q1y" the q and the 1
  // are passed over and the y decides.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    WriteFile(dir / "README.EXE", "old");
    const RunResult r = SelfShow({"readme.txt"}, c.input);
    const std::string success = ShownSuccess("README.TXT", prompt + c.answer + "\r\n");
    if (c.answer == 'Y') {
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_EQ(r.err, success);
      EXPECT_EQ(DecodedText(dir / "README.EXE"), "text");
    } else {
      EXPECT_EQ(r.exit_code, 1);
      // A refused run shows the same text up to the point where the copying message would begin.
      EXPECT_EQ(r.err, success.substr(0, success.find("-Copying")));
      EXPECT_EQ(ReadFile(dir / "README.EXE"), "old");
    }
  }
}

TEST_F(SelfShowProgramTest, AnOverwrittenPrivateFileStaysPrivate) {
  WriteFile(dir / "readme.txt", "text");
  WriteFile(dir / "README.EXE", "old");
  ASSERT_EQ(::chmod((dir / "README.EXE").c_str(), 0600), 0);
  ASSERT_EQ(SelfShow({"readme.txt"}, "y").exit_code, 0);
  // 0600 gains the owner's execute bit and nothing for group or others; a file newly created under
  // a mask of 022 would have 0755.
  EXPECT_EQ(ModeOf(dir / "README.EXE"), 0700u);
}

// SIGINT, SIGTERM or SIGHUP while the destination is being written: the run ends by the signal
// and an older destination comes through byte for byte, with nothing of the run beside it.
TEST_F(SelfShowProgramTest, AnEndingSignalWhileWritingLeavesTheOlderDestinationAsItWas) {
  std::string text(65535, '\0');
  uint32_t x = 5;
  // The arithmetic wraps modulo 2^32, and the top byte is taken because the low bits of such a
  // generator repeat after short periods. With the fixed start of 5 the first byte is 72, and each
  // run gets the same text.
  for (char& c : text) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);  // hardly compressible
  WriteFile(dir / "readme.txt", text);
  const TempDir answers;
  WriteFile(answers / "yes", "y");
  const std::string older = "an older README.EXE";
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(::strsignal(sig));
    // Needed before every attempt, since a run that got through unsignalled may have replaced the
    // file.
    const auto prepare = [&] { WriteFile(dir / "README.EXE", older); };
    EXPECT_EQ(SignalMidWrite(dir.path(), {dir / "selfshow", "readme.txt"}, sig, prepare, {{"QUIRN_TTY", "/dev/null"}},
                             answers / "yes"),
              128 + sig);
    EXPECT_EQ(ReadFile(dir / "README.EXE"), older);
    EXPECT_FALSE(HoldsHiddenFile(dir.path()));
  }
}

// A destination that is a device is written in place and stays the device.
TEST_F(SelfShowProgramTest, ADeviceDestinationIsWrittenInPlace) {
  WriteFile(dir / "readme.txt", "text");
  const RunResult r = SelfShow({"readme.txt", "/dev/null"}, "y");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  struct stat st {};
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_FALSE(HoldsHiddenFile("/dev"));
}

TEST_F(SelfShowProgramTest, TheHostWithoutItsModuleCreatesNothing) {
  WriteFile(dir / "readme.txt", "text");
  const RunResult r = test::Run({std::string(QUIRN_HOST_DIR) + "/selfshow", "readme.txt"}, dir.path(),
                          {{"QUIRN_TTY", "/dev/null"}});
  EXPECT_EQ(r.exit_code, 1);
  // Only the end is compared, so whatever the host shows before this message does not matter here.
  EXPECT_TRUE(r.err.ends_with("-Checking ViewerModule...QuirnM corrupted!\x07\r\n")) << r.err;
  EXPECT_FALSE(FileExists(dir / "README.EXE"));
}

}  // namespace
}  // namespace quirn::test
