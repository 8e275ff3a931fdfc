// Self-viewing executables run as built, with the input script and `cells` snapshots.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


#include <sstream>

#include "tests/support/started_process.hpp"
#include "tests/viewmod/viewer_fixture.hpp"

namespace quirn::test {
namespace {

std::string Lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Line number " + std::to_string(i) + "\r\n";
  return text;
}

// The character rows of a `cells` snapshot (UTF-8 text up to the empty line).
std::vector<std::string> SnapshotRows(const std::string& path) {
  std::istringstream in(ReadFile(path));
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line) && !line.empty();) rows.push_back(line);
  return rows;
}

struct ScriptedRun {
  TempDir dir;
  RunResult result;
  ScriptedRun(const std::string& text, const std::string& script) {
    WriteFile(dir / "readme.exe", SelfViewingFile(text));
    ::chmod((dir / "readme.exe").c_str(), 0755);
    WriteFile(dir / "script.txt", script);
    result = Run({dir / "readme.exe"}, dir.path(),
                 {{"QUIRN_DISPLAY", "headless"}, {"QUIRN_CLOCK", "virtual"}, {"QUIRN_INPUT", dir / "script.txt"}});
  }
};

TEST(ScriptedRun, PageGlideDragAndBothButtonsEnd) {
  ScriptedRun run(Lines(100),
                  "500 cells first.txt\n"
                  "+100 press PgDn\n"
                  "+2000 cells paged.txt\n"
                  "+100 mouse 320 144\n"
                  "+100 button left down\n"
                  "+100 mouse 400 144\n"
                  "+200 cells dragged.txt\n"
                  "+100 button left up\n"
                  "+100 button left down\n"
                  "+50 button right down\n");
  ASSERT_EQ(run.result.exit_code, 0) << run.result.out << run.result.err;
  EXPECT_EQ(run.result.out, "");

  const auto first = SnapshotRows(run.dir / "first.txt");
  ASSERT_EQ(first.size(), 25u);
  EXPECT_EQ(first[0].substr(0, 14), "Line number 1 ");
  EXPECT_TRUE(first[24].starts_with("Line:     1 -    24│T 23%│Pos:ZERO║Spd: 4║WordWr    ")) << first[24];

  // 384 pixel lines are 24 rows: the line after the first screen is at the top, on a row border.
  const auto paged = SnapshotRows(run.dir / "paged.txt");
  EXPECT_EQ(paged[0].substr(0, 15), "Line number 25 ");
  EXPECT_EQ(paged[23].substr(0, 15), "Line number 48 ");

  // The left button drags by (400 - 320) x 80 columns / XRange 641: 9 columns.
  const auto dragged = SnapshotRows(run.dir / "dragged.txt");
  EXPECT_EQ(dragged[0].substr(0, 6), "er 25 ");
  EXPECT_TRUE(dragged[24].starts_with("Line:    25 -    48│T 47%│Pos:   9║Spd: 4║WordWr    ")) << dragged[24];
}

// A `shot` that fails on a full disk is reported and the run goes on; an older picture of that
// name comes through as it was, and the next shot, into a FIFO that a full disk does not limit,
// is written.
TEST(ScriptedRun, AShotThatFailsLeavesTheOlderPictureAsItWas) {
  TempDir dir;
  WriteFile(dir / "readme.exe", SelfViewingFile(Lines(100)));
  ::chmod((dir / "readme.exe").c_str(), 0755);
  WriteFile(dir / "script.txt", "500 shot old.png\n+100 shot fifo\n+100 press Esc\n");
  const std::string older = "an older picture\n";
  WriteFile(dir / "old.png", older);
  ::chmod((dir / "old.png").c_str(), 0604);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const int reader = ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // The host refuses to let a file grow past one block: the disk is full.
  const RunResult r = test::Run({"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\"", dir / "readme.exe"}, dir.path(),
                          {{"QUIRN_DISPLAY", "headless"}, {"QUIRN_CLOCK", "virtual"}, {"QUIRN_INPUT", dir / "script.txt"}});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "old.png: write failed\n");
  EXPECT_TRUE(ReadFile(dir / "old.png") == older);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "old.png").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  std::string shot(1 << 16, '\0');
  const ssize_t n = ::read(reader, shot.data(), shot.size());
  ::close(reader);
  ASSERT_GT(n, 1024);  // more than the full disk would take
  EXPECT_EQ(shot.substr(1, 3), "PNG");
  EXPECT_FALSE(HoldsHiddenFile(dir.path()));
}

}  // namespace
}  // namespace quirn::test
