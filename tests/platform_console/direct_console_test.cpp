#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "platform/host/cp437.hpp"
#include "platform/runtime/direct_console.hpp"

namespace quirn {
namespace {

// A pseudo-terminal: the console opens its slave side, the test plays the user at the master.
struct PtyFixture : ::testing::Test {
  int master = -1;
  std::string slave;
  void SetUp() override {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    slave = ::ptsname(master);
  }
  void TearDown() override { ::close(master); }
  // Whatever the terminal shows within `ms`.
  std::string Shown(int ms = 200) {
    std::string got;
    pollfd p{master, POLLIN, 0};
    while (::poll(&p, 1, ms) > 0) {
      char buf[256];
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
      ms = 50;
    }
    return got;
  }
};

TEST_F(PtyFixture, ScreenBytesArriveAsTheirGlyphsAndBelSounds) {
  std::string error;
  auto con = DirectConsole::Open(slave, error);
  ASSERT_TRUE(con) << error;
  con->Write(std::string_view("A\x07\xC4\x01\xE1\r\n", 7));
  EXPECT_EQ(Shown(), "A\x07\xE2\x94\x80\xE2\x98\xBA\xC3\x9F\r\n");  // ─ ☺ ß; LF not made CR LF
}

TEST_F(PtyFixture, KeysAreReadOneByOneWithoutEcho) {
  std::string error;
  auto con = DirectConsole::Open(slave, error);
  ASSERT_TRUE(con) << error;
  ASSERT_EQ(::write(master, "yN", 2), 2);
  EXPECT_EQ(con->ReadKey(), 'y');  // no line end needed
  EXPECT_EQ(con->ReadKey(), 'N');
  EXPECT_EQ(Shown(100), "");
}

TEST_F(PtyFixture, TheTerminalModeComesBackAfterwards) {
  const int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
  termios before{};
  ASSERT_EQ(::tcgetattr(fd, &before), 0);
  {
    std::string error;
    auto con = DirectConsole::Open(slave, error);
    ASSERT_TRUE(con);
  }
  termios after{};
  ASSERT_EQ(::tcgetattr(fd, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  ::close(fd);
}

TEST(DirectConsole, NoTerminalIsAClearError) {
  std::string error;
  EXPECT_FALSE(DirectConsole::Open("/nonexistent/tty", error));
  EXPECT_NE(error.find("no terminal"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(DirectConsole::Open("/dev/null", error));
  EXPECT_NE(error.find("not a terminal"), std::string::npos) << error;
}

TEST(Cp437, ControlRangeAndHighHalfGlyphs) {
  struct Case {
    uint8_t byte;
    char32_t cp;
  } cases[] = {{0x01, 0x263A}, {0x1A, 0x2192}, {0x41, 'A'}, {0x7F, 0x2302}, {0x80, 0x00C7},
               {0xB0, 0x2591}, {0xC4, 0x2500}, {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xFF, 0x00A0}};
  for (const auto& c : cases) EXPECT_EQ(Cp437ToUnicode(c.byte), c.cp) << int(c.byte);
}

}  // namespace
}  // namespace quirn
