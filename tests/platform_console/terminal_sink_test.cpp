// Standard output on a UTF-8 terminal: code page 437 bytes arrive as the characters the screen
// shows, control characters that move the cursor as they are; the count is of the bytes given.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/output_sink.hpp"

namespace quirn {
namespace {

TEST(Cp437TerminalSink, WritesTheScreensCharactersAndCountsTheBytesGiven) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  Cp437TerminalSink sink(fds[1]);
  const std::string text = "\xC4\xC4 \xAE" "caf\x82\xAF\x07\r\n\x01\x1B";
  EXPECT_EQ(sink.OutputSink::Write(text), text.size());
  ::close(fds[1]);
  std::string shown;
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) shown.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  // ESC shows its glyph: no byte of the text can start a terminal control sequence.
  EXPECT_EQ(shown, "\xE2\x94\x80\xE2\x94\x80 \xC2\xAB" "caf\xC3\xA9\xC2\xBB\x07\r\n\xE2\x98\xBA\xE2\x86\x90");
}

TEST(Cp437TerminalSink, AClosedTerminalTakesNothing) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  Cp437TerminalSink sink(fds[1]);
  struct sigaction ignore {}, saved {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &saved);
  EXPECT_EQ(sink.OutputSink::Write(std::string("\xC4 text")), 0u);
  ::sigaction(SIGPIPE, &saved, nullptr);
  ::close(fds[1]);
}

TEST(Cp437TerminalSink, OnlyATerminalCounts) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  EXPECT_FALSE(IsUtf8Terminal(fds[1]));
  ::close(fds[0]);
  ::close(fds[1]);
  const int null = ::open("/dev/null", O_WRONLY);
  EXPECT_FALSE(IsUtf8Terminal(null));
  ::close(null);
}

}  // namespace
}  // namespace quirn
