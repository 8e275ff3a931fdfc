// What the host's standard streams are taken for: where the viewer's text may go, and whether
// input may still come.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

#include "platform/host/standard_streams.hpp"
#include "tests/support/pseudo_terminal.hpp"
#include "tests/support/test_support.hpp"

namespace quirn::test {
namespace {

// A descriptor made by `open`; the fds it also made (a pipe's other end) are closed after.
struct Stream {
  const char* name;
  // Returns the descriptor to examine, or -1 if it could not be made. Anything put into `others`
  // stays open during the checks and is closed by the test.
  std::function<int(std::vector<int>& others)> open;
  // The expected answers of IsPipeOrFile and InputAtEnd for this descriptor.
  bool pipe_or_file;
  bool at_end;
};

TEST(StandardStreams, PipesAndFilesTakeTheTextAndOnlyAFinishedInputIsAtItsEnd) {
  TempDir dir;
  WriteFile(dir / "two.txt", "ab");
  PseudoTerminal tty;
  const auto pipe_with = [](const char* data, bool writer_stays) {
    // Captures by copy, because the returned function runs long after the parameters of pipe_with
    // are gone.
    return [=](std::vector<int>& others) {
      int p[2];
      if (::pipe(p) != 0) return -1;
      if (::write(p[1], data, std::char_traits<char>::length(data)) < 0) return -1;
      // An open write end means more data may come, so an empty pipe is not at its end. With that
      // end closed, the pipe ends once its data has been read.
      if (writer_stays)
        others.push_back(p[1]);
      else
        ::close(p[1]);
      return p[0];
    };
  };
  const auto file_read = [&](int bytes) {
    return [&dir, bytes](std::vector<int>&) {
      // Every open starts at offset 0, so cases sharing the file do not affect each other. Reading
      // both bytes of "ab" leaves the offset at the end; with 0 the read is skipped.
      const int fd = ::open((dir / "two.txt").c_str(), O_RDONLY);
      char buf[2];
      if (bytes > 0 && ::read(fd, buf, static_cast<size_t>(bytes)) != bytes) return -1;
      return fd;
    };
  };
  // The two answers are independent: /dev/null is at its end without being a pipe or file, and a
  // pipe with unread data is not at its end even with its writer gone. A write-only file counts as
  // ended, since no input can be read from it.
  const Stream streams[] = {
      {"regular file, unread", file_read(0), true, false},
      {"regular file, read to its end", file_read(2), true, true},
      {"regular file, write only", [&](std::vector<int>&) { return ::open((dir / "two.txt").c_str(), O_WRONLY); }, true,
       true},
      {"pipe with data, writer gone", pipe_with("x", false), true, false},
      {"pipe empty, writer gone", pipe_with("", false), true, true},
      {"pipe empty, writer still there", pipe_with("", true), true, false},
      {"/dev/null", [](std::vector<int>&) { return ::open("/dev/null", O_RDWR); }, false, true},
      {"/dev/zero", [](std::vector<int>&) { return ::open("/dev/zero", O_RDONLY); }, false, false},
      {"terminal", [&](std::vector<int>&) { return ::open(tty.SlavePath().c_str(), O_RDWR | O_NOCTTY); }, false,
       false},
      {"directory", [&](std::vector<int>&) { return ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY); }, false,
       true},
      {"socket whose peer has gone",
       [](std::vector<int>&) {
         int s[2];
         if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s) != 0) return -1;
         ::close(s[1]);
         return s[0];
       },
       false, true},
  };
  for (const Stream& s : streams) {
    SCOPED_TRACE(s.name);
    std::vector<int> others;
    const int fd = s.open(others);
    // Stops at a stream that could not be made; otherwise -1 would be examined as if it were a
    // descriptor.
    ASSERT_GE(fd, 0);
    EXPECT_EQ(host::IsPipeOrFile(fd), s.pipe_or_file);
    EXPECT_EQ(host::InputAtEnd(fd), s.at_end);
    ::close(fd);
    // Closed after the checks: without its writer, the "writer still there" pipe would be at its
    // end.
    for (int o : others) ::close(o);
  }
  // A descriptor that is not open at all.
  EXPECT_FALSE(host::IsPipeOrFile(1000));
  // High enough to be unused in this test process; no input can come from a descriptor that is not
  // open.
  EXPECT_TRUE(host::InputAtEnd(1000));
}

}  // namespace
}  // namespace quirn::test
