// Self-viewing executables run away from any display: the text to a pipe or a file, and the
// runs that would otherwise wait for ever for input that cannot come.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/viewmod/viewer_fixture.hpp"

namespace quirn::test {
namespace {

constexpr const char* kNothingToShowOn = "no window, terminal or input script to show the screen on\n";

// Every byte value, CR LF and lone CRs, a ^Z and a long line: the text must come back as stored.
std::string AwkwardText() {
  std::string text = "First line\r\nsecond\rthird\n\x1A after the end-of-file mark\r\n";
  for (int i = 0; i < 256; ++i) text += static_cast<char>(i);
  text += std::string(3000, 'x') + "\r\n";
  for (int i = 0; i < 500; ++i) text += "Line " + std::to_string(i) + "\r\n";
  return text;
}

struct ViewerFile {
  TempDir dir;
  std::string exe = dir / "README.EXE";
  explicit ViewerFile(const std::string& file) {
    WriteFile(exe, file);
    ::chmod(exe.c_str(), 0755);
  }
};

TEST(WithoutScreen, TheTextGoesToAPipeOrAFileByteForByte) {
  const std::string text = AwkwardText();
  ViewerFile f(SelfViewingFile(text));

  const RunResult piped = RunDetached({f.exe}, f.dir.path());
  EXPECT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(piped.out, text);

  const RunResult filed = RunDetached({f.exe}, f.dir.path(), {}, f.dir / "README.TXT");
  EXPECT_EQ(filed.exit_code, 0) << filed.err;
  EXPECT_EQ(filed.err, "");
  EXPECT_EQ(ReadFile(f.dir / "README.TXT"), text);

  // Not even a terminal that could be had keeps the text from the pipe: the pipe was asked for.
  const RunResult attached = test::Run({f.exe}, f.dir.path(), {{"QUIRN_TTY", "/dev/null"}});
  EXPECT_EQ(attached.exit_code, 0) << attached.err;
  EXPECT_EQ(attached.out, text);
}

TEST(WithoutScreen, ANamedDisplayShowsTheTextInsteadOfWritingIt) {
  ViewerFile f(SelfViewingFile("Shown, not written.\r\n"));
  WriteFile(f.dir / "esc.txt", "500 cells shown.txt\n+100 press Esc\n");
  const std::map<std::string, std::string> scripted = {
      {"QUIRN_DISPLAY", "headless"}, {"QUIRN_CLOCK", "virtual"}, {"QUIRN_INPUT", f.dir / "esc.txt"}};
  const RunResult named = RunDetached({f.exe}, f.dir.path(), scripted);
  EXPECT_EQ(named.exit_code, 0) << named.err;
  EXPECT_EQ(named.out, "");
  EXPECT_EQ(ReadFile(f.dir / "shown.txt").rfind("Shown, not written.", 0), 0u);
}

TEST(WithoutScreen, NothingToShowOnEndsAtOnce) {
  ViewerFile f(SelfViewingFile("text\r\n"));
  WriteFile(f.dir / "past.txt", "0 cells first.txt\n");
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::string out;  // "": a pipe
  } cases[] = {
      // /dev/null is no pipe or file: the display choice as before, which finds no window or terminal.
      {"default choice, output to /dev/null", {}, "/dev/null"},
      {"no terminal to be had", {{"QUIRN_TTY", "/nonexistent/tty"}}, "/dev/null"},
      {"headless named", {{"QUIRN_DISPLAY", "headless"}}, ""},
      {"headless on the virtual clock", {{"QUIRN_DISPLAY", "headless"}, {"QUIRN_CLOCK", "virtual"}}, ""},
      {"a script whose events are all past", {{"QUIRN_DISPLAY", "headless"}, {"QUIRN_INPUT", f.dir / "past.txt"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = RunDetached({f.exe}, f.dir.path(), c.env, c.out);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, kNothingToShowOn);
    EXPECT_EQ(r.out, "");
  }
}

// Keys never come from standard input to a full-screen program, so a pipe that stays open
// without a word must not keep the viewer waiting; it once did when the pipe was still open as
// the viewer looked (a caller that closes its end a moment later), and then for ever.
TEST(WithoutScreen, AQuietPipeOnStandardInputBringsNoKeys) {
  ViewerFile f(SelfViewingFile("text\r\n"));
  ASSERT_EQ(::mkfifo((f.dir / "keys").c_str(), 0600), 0);
  // The shell holds the pipe open for writing and never writes.
  const RunResult r = test::Run(
      {"/bin/sh", "-c", "exec 3<>keys; exec setsid timeout --preserve-status -s KILL 30 \"$0\" <keys >/dev/null", f.exe},
      f.dir.path(), {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, kNothingToShowOn);
}

TEST(WithoutScreen, AFileWithoutATextOrWithADamagedOneSaysSo) {
  // The module's own copy carries no text: reported as on a screen, on standard output.
  const RunResult bare = RunDetached({BinPath("quirnm")});
  EXPECT_EQ(bare.exit_code, 8);
  EXPECT_EQ(bare.out, "Error: EXE/Data corrupted!\r\n");

  // A stream cut short: nothing of the text, only the message, and a failure's exit code.
  const std::string stream = CompressedStream(AwkwardText());
  ViewerFile f(SelfViewingFile(stream.substr(0, stream.size() / 2), static_cast<uint16_t>(AwkwardText().size())));
  const RunResult cut = RunDetached({f.exe}, f.dir.path());
  EXPECT_EQ(cut.exit_code, 1);
  EXPECT_EQ(cut.out, "Error loading/decrunching text!\r\n");
  EXPECT_EQ(cut.err, "");
}

TEST(WithoutScreen, AScriptThatForgetsItsEscIsStoppedAMinuteAfterItsLastEvent) {
  ViewerFile f(SelfViewingFile("text\r\n"));
  WriteFile(f.dir / "keys.txt", "500 press Down\n+200 cells last.txt\n");
  const RunResult r = RunDetached(
      {f.exe}, f.dir.path(),
      {{"QUIRN_DISPLAY", "headless"}, {"QUIRN_CLOCK", "virtual"}, {"QUIRN_INPUT", f.dir / "keys.txt"}});
  EXPECT_EQ(r.exit_code, 124);
  EXPECT_EQ(r.err, "QUIRN_INPUT: the last event of '" + (f.dir / "keys.txt") +
                       "' was 60 s of machine time ago and no other input can come: program stopped\n");
  EXPECT_TRUE(FileExists(f.dir / "last.txt"));
}

}  // namespace
}  // namespace quirn::test
