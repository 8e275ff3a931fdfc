/*
 * Writes real host files through BinaryFile and checks both their contents and the result code
 * each failure leaves behind. The fixture makes a temporary directory current before it builds the
 * machine, so that bare DOS names land there. Failing calls do not stop the test: they leave a
 * code that IOResult hands over, except in the last test, where CheckIO turns it into an error
 * stop.
 */
#include <gtest/gtest.h>

#include "platform/machine.hpp"
#include "platform/runtime/binary_file.hpp"
#include "tests/support/test_support.hpp"

namespace quirn {
namespace {

struct BinaryFileFixture : ::testing::Test {
  // Order matters: cwd needs dir's path, and the machine is destroyed before the sink it points
  // to.
  test::TempDir dir;
  test::WorkingDirectory cwd{dir.path()};
  StringOutputSink out;
  std::unique_ptr<Machine> m;

  void SetUp() override {
    MachineOptions o;
    o.console = &out;
    m = std::make_unique<Machine>(std::move(o));
  }
};

TEST_F(BinaryFileFixture, WriteSeekTruncateAndReadBack) {
  BinaryFile f(*m);
  f.Assign("DATA.BIN");
  f.Rewrite();
  f.BlockWrite("abcdefgh", 8);
  f.Seek(3);
  f.Truncate();
  EXPECT_EQ(f.FileSize(), 3u);
  f.Seek(0);
  char buf[8] = {};
  uint32_t got = 0;
  // With a count to fill in, reading 3 of the 8 bytes is no error.
  f.BlockRead(buf, 8, &got);
  f.Close();
  EXPECT_EQ(m->runtime.IOResult(), 0);
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(std::string(buf, 3), "abc");
  EXPECT_EQ(test::ReadFile(dir / "DATA.BIN"), "abc");
}

TEST_F(BinaryFileFixture, FailuresAreRecordedOnceAndBlockLaterOperations) {
  test::WriteFile(dir / "short.txt", "xy");
  BinaryFile f(*m);
  f.Assign("SHORT.TXT");
  m->runtime.file_mode = 0;
  f.Reset();
  char buf[4];
  f.BlockRead(buf, 4);  // no count given: a short read is an error
  // PendingIOResult only looks; IOResult takes the code and clears it, so asking twice gives 100,
  // then 0.
  EXPECT_EQ(m->runtime.PendingIOResult(), 100);
  f.Seek(0);  // skipped while the result is pending
  EXPECT_EQ(m->runtime.IOResult(), 100);
  EXPECT_EQ(m->runtime.IOResult(), 0);
  f.BlockWrite("z", 1);  // opened read-only
  EXPECT_EQ(m->runtime.IOResult(), 5);
  f.Close();
  f.Close();
  EXPECT_EQ(m->runtime.IOResult(), 103);
  BinaryFile missing(*m);
  // A missing directory gives 3, a missing file 2.
  missing.Assign("NOPE\\NOFILE.TXT");
  missing.Reset();
  EXPECT_EQ(m->runtime.IOResult(), 3);
  missing.Assign("NOFILE.TXT");
  missing.Reset();
  EXPECT_EQ(m->runtime.IOResult(), 2);
}

TEST_F(BinaryFileFixture, CheckedIoTurnsAFailureIntoTheRunTimeErrorStop) {
  const int code = RunProgram(*m, [](Machine& mm, const std::vector<std::string>&) {
    BinaryFile f(mm);
    f.Assign("MISSING.DAT");
    f.Reset();
    mm.runtime.CheckIO();
    return 0;
  });
  EXPECT_EQ(code, 2);
  EXPECT_EQ(out.Text().rfind("Runtime error 2 at ", 0), 0u) << out.Text();
}

}  // namespace
}  // namespace quirn
