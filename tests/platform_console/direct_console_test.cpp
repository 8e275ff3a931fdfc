#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <stdexcept>

#include "platform/host/cp437.hpp"
#include "platform/runtime/direct_console.hpp"
#include "tests/support/pseudo_terminal.hpp"

namespace quirn {
namespace {

// A pseudo-terminal: the console opens its slave side, the test plays the user at the master.
struct PtyFixture : ::testing::Test {
  test::PseudoTerminal tty;
  const std::string& slave = tty.SlavePath();
  termios Mode() const { return tty.Mode(); }
  std::string ShownUpTo(std::string_view marker) { return tty.ShownUpTo(marker); }
  // Starts a ReadKey and returns once the terminal has been put into key mode.
  std::future<int> ReadKeyStarted(DirectConsole& con) {
    auto key = std::async(std::launch::async, [&con] { return con.ReadKey(); });
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // A key already waiting is read, and the mode put back, before the loop may see it.
    while ((Mode().c_lflag & ECHO) && std::chrono::steady_clock::now() < give_up &&
           key.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
    }
    return key;
  }
  // The key read; a read still waiting after a while is ended by hanging up the terminal.
  int KeyOf(std::future<int>& key) {
    if (key.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << "the key was not read";
      tty.HangUp();
    }
    return key.get();
  }
};

TEST_F(PtyFixture, ScreenBytesArriveAsTheirGlyphsAndBelSounds) {
  std::string error;
  auto con = DirectConsole::Open(slave, error);
  ASSERT_TRUE(con) << error;
  con->Write(std::string_view("A\x07\xC4\x01\x1B[2J\xE1\x08\t\r\n|", 14));
  // ─ ☺ ← ß: an ESC in the text shows its glyph instead of clearing the screen.
  EXPECT_EQ(ShownUpTo("|"), "A\x07\xE2\x94\x80\xE2\x98\xBA\xE2\x86\x90[2J\xC3\x9F\x08\t\r\n|");
}

TEST_F(PtyFixture, OnlyTheCursorBytesAndBelReachTheTerminalAsControls) {
  std::string error;
  auto con = DirectConsole::Open(slave, error);
  ASSERT_TRUE(con) << error;
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  con->Write(all);
  con->Write("||");  // all 256 bytes hold no two bars in a row
  const std::string shown = ShownUpTo("||");
  std::string controls;
  size_t code_points = 0;
  for (unsigned char c : shown) {
    if (c < 0x20 || c == 0x7F) controls += static_cast<char>(c);
    if ((c & 0xC0) != 0x80) ++code_points;  // every byte that starts a UTF-8 sequence
  }
  EXPECT_EQ(controls, "\x07\x08\x09\x0A\x0D");
  EXPECT_EQ(code_points, 258u);  // one character per byte written, the marker included
}

TEST_F(PtyFixture, KeysAreReadOneByOneWithoutEchoAndTheModeComesBack) {
  std::string error;
  auto con = DirectConsole::Open(slave, error);
  ASSERT_TRUE(con) << error;
  const termios before = Mode();
  struct Case {
    const char* typed;
    int key;
  } cases[] = {
      {"y", 'y'},        // no line end needed
      {"\r", 0x0D},      // Enter is CR, as on the PC
      {"\x03y", 0x03},   // Ctrl+C is a key, not a signal
      {"\xE1", 0xE1},
  };
  for (const auto& c : cases) {
    auto key = ReadKeyStarted(*con);
    const std::string typed = c.typed;
    tty.Type(typed);
    const int got = KeyOf(key);
    ASSERT_EQ(got, c.key) << typed;
    if (typed.size() > 1) {
      auto next = ReadKeyStarted(*con);
      EXPECT_EQ(KeyOf(next), typed[1]) << typed;  // nothing swallowed
      ASSERT_GE(tty.Master(), 0);
    }
    const termios after = Mode();
    EXPECT_EQ(after.c_lflag, before.c_lflag) << typed;
    EXPECT_EQ(after.c_iflag, before.c_iflag) << typed;
    // Anything echoed would come before the marker.
    con->Write("|");
    EXPECT_EQ(ShownUpTo("|"), "|") << typed;
  }
}

TEST_F(PtyFixture, AHungUpTerminalEndsReading) {
  std::string error;
  auto con = DirectConsole::Open(slave, error);
  ASSERT_TRUE(con) << error;
  tty.HangUp();
  EXPECT_EQ(con->ReadKey(), -1);
  con->Write("nobody sees this");  // must neither block nor crash
}

TEST(DirectConsole, NoTerminalIsAClearError) {
  std::string error;
  EXPECT_FALSE(DirectConsole::Open("/nonexistent/tty", error));
  EXPECT_EQ(error, "no terminal to write to (/nonexistent/tty: No such file or directory)");
  error.clear();
  EXPECT_FALSE(DirectConsole::Open("/dev/null", error));
  EXPECT_NE(error.find("not a terminal"), std::string::npos) << error;
}

// Standard input and error replaced by pipes for as long as it lives.
class StandardStreamsOnPipes {
 public:
  StandardStreamsOnPipes() {
    if (::pipe(in_) != 0 || ::pipe(err_) != 0) throw std::runtime_error("pipe failed");
    saved_in_ = ::dup(0);
    saved_err_ = ::dup(2);
    ::dup2(in_[0], 0);
    ::dup2(err_[1], 2);
  }
  ~StandardStreamsOnPipes() {
    ::dup2(saved_in_, 0);
    ::dup2(saved_err_, 2);
    for (int fd : {saved_in_, saved_err_, in_[0], in_[1], err_[0], err_[1]})
      if (fd >= 0) ::close(fd);
  }
  void Type(std::string_view keys) { ASSERT_EQ(::write(in_[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
  void EndInput() {
    ::close(in_[1]);
    in_[1] = -1;
  }
  std::string Written() {
    ::close(err_[1]);
    ::dup2(saved_err_, 2);  // the last writer gone, the pipe reads to its end
    err_[1] = -1;
    std::string got;
    char buf[256];
    for (ssize_t n; (n = ::read(err_[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    return got;
  }

 private:
  int in_[2] = {-1, -1}, err_[2] = {-1, -1};
  int saved_in_ = -1, saved_err_ = -1;
};

TEST(DirectConsole, WithoutATerminalTextGoesToStandardErrorAndKeysComeFromStandardInput) {
  StandardStreamsOnPipes streams;
  auto con = DirectConsole::OpenOrStandardStreams("/nonexistent/tty");
  ASSERT_TRUE(con);
  streams.Type("yn");
  EXPECT_EQ(con->ReadKey(), 'y');
  EXPECT_EQ(con->ReadKey(), 'n');
  streams.EndInput();
  EXPECT_EQ(con->ReadKey(), -1);  // no key will come
  con->Write("\xE1\x07\r\n");
  con.reset();  // standard error stays open
  EXPECT_EQ(::fcntl(2, F_GETFD), 0) << "standard error was closed";
  EXPECT_EQ(streams.Written(), "\xC3\x9F\x07\r\n");
}

TEST(Cp437, GlyphsOfTheControlRangeAndTheHighHalf) {
  struct Case {
    uint8_t byte;
    char32_t cp;
  } cases[] = {{0x01, 0x263A}, {0x0F, 0x263C}, {0x1A, 0x2192}, {0x1B, 0x2190}, {0x41, 'A'},
               {0x7F, 0x2302}, {0x80, 0x00C7}, {0x9E, 0x20A7}, {0xA9, 0x2310}, {0xB0, 0x2591},
               {0xC4, 0x2500}, {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xE6, 0x00B5}, {0xF9, 0x2219},
               {0xFA, 0x00B7}, {0xFF, 0x00A0}};
  for (const auto& c : cases) EXPECT_EQ(Cp437ToUnicode(c.byte), c.cp) << int(c.byte);
}

TEST(Cp437, Utf8OfEachLength) {
  struct Case {
    char32_t cp;
    const char* utf8;
  } cases[] = {{'A', "A"},
               {0x00DF, "\xC3\x9F"},
               {0x07FF, "\xDF\xBF"},
               {0x0800, "\xE0\xA0\x80"},
               {0x2500, "\xE2\x94\x80"},
               {0x1F600, "\xF0\x9F\x98\x80"}};
  for (const auto& c : cases) {
    std::string out;
    AppendUtf8(out, c.cp);
    EXPECT_EQ(out, c.utf8) << static_cast<uint32_t>(c.cp);
  }
}

}  // namespace
}  // namespace quirn
