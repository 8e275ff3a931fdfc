// A named FIFO opened, closed and opened again: the writer must never meet a moment without a
// reader, and no open may wait for a partner that cannot come.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>

#include "tests/platform_dos/dos_fixture.hpp"

namespace quirn::dos {
namespace {

using namespace std::chrono_literals;

// Lets an open of the FIFO that still waits after a few seconds go (a reader and a writer come
// and go at once), so that a hang fails the test instead of blocking the suite.
class Unblocker {
 public:
  explicit Unblocker(std::string path)
      : thread_([this, path = std::move(path)] {
          std::unique_lock lock(mutex_);
          while (!cv_.wait_for(lock, 5s, [this] { return done_; })) {
            fired_ = true;
            for (const int flags : {O_WRONLY | O_NONBLOCK, O_RDONLY | O_NONBLOCK})
              if (const int fd = ::open(path.c_str(), flags | O_CLOEXEC); fd >= 0) ::close(fd);
          }
        }) {}
  ~Unblocker() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  bool fired() const { return fired_; }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::atomic<bool> fired_ = false;
  std::thread thread_;
};

struct DosFifo : DosFixture {
  struct sigaction old_pipe {};
  std::string fifo;

  void SetUp() override {
    DosFixture::SetUp();
    fifo = Host("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A writer without a reader gets EPIPE rather than ending the suite.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old_pipe);
  }
  void TearDown() override {
    ::sigaction(SIGPIPE, &old_pipe, nullptr);
    DosFixture::TearDown();
  }

  // Opens the FIFO for writing (waiting for a reader), writes `text` and closes it; the errno of
  // the first failure, or 0.
  static int WriteFifo(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int err = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : errno;
    ::close(fd);
    return err;
  }
};

// The writer sends while the program has the FIFO closed, and is gone before it opens it again.
TEST_F(DosFifo, OpeningAgainFindsWhatWasWrittenWhileClosed) {
  std::binary_semaphore wrote{0}, closed{0};
  int late_write = -1;
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0 && ::write(fd, "first", 5) != 5) late_write = errno;
    wrote.release();
    closed.acquire();
    if (fd >= 0) late_write = ::write(fd, "second", 6) == 6 ? 0 : errno;
    if (fd >= 0) ::close(fd);
  });
  Unblocker unblock(fifo);
  Handle h = 0;
  EXPECT_EQ(dos->Open("FIFO", Access::kRead, h), kOk);
  wrote.acquire();
  EXPECT_EQ(dos->Close(h), kOk);
  closed.release();
  writer.join();
  EXPECT_EQ(late_write, 0) << "the writer met no reader: " << std::strerror(late_write);

  ASSERT_EQ(dos->Open("FIFO", Access::kRead, h), kOk);
  EXPECT_EQ(ReadAll(h), "firstsecond");
  EXPECT_EQ(dos->Close(h), kOk);
  EXPECT_FALSE(unblock.fired()) << "the second open waited for a writer that had gone";
}

// A FIFO read to its end and opened again waits for the next writer, as a first open does,
// instead of ending at once.
TEST_F(DosFifo, OpeningAgainAfterTheEndWaitsForTheNextWriter) {
  Unblocker unblock(fifo);
  int first = -1, second = -1;
  std::thread writer([&] { first = WriteFifo(fifo, "one"); });
  Handle h = 0;
  ASSERT_EQ(dos->Open("FIFO", Access::kRead, h), kOk);
  EXPECT_EQ(ReadAll(h), "one");
  EXPECT_EQ(dos->Close(h), kOk);
  writer.join();

  writer = std::thread([&] {
    std::this_thread::sleep_for(200ms);
    second = WriteFifo(fifo, "two");
  });
  EXPECT_EQ(dos->Open("FIFO", Access::kRead, h), kOk);
  EXPECT_EQ(ReadAll(h), "two");
  EXPECT_EQ(dos->Close(h), kOk);
  writer.join();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_FALSE(unblock.fired());
}

// After reading, an open for writing meets the FIFO's real readers: it waits for one as before,
// and the reader gets what was written and its end.
TEST_F(DosFifo, OpeningForWritingAfterReadingWaitsForARealReader) {
  Unblocker unblock(fifo);
  std::thread writer([&] { WriteFifo(fifo, "question"); });
  Handle h = 0;
  ASSERT_EQ(dos->Open("FIFO", Access::kRead, h), kOk);
  EXPECT_EQ(ReadAll(h), "question");
  EXPECT_EQ(dos->Close(h), kOk);
  writer.join();

  std::string answer;
  std::thread reader([&] {
    std::this_thread::sleep_for(200ms);
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buf[64];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) answer.append(buf, static_cast<size_t>(n));
    ::close(fd);
  });
  EXPECT_EQ(dos->Open("FIFO", Access::kWrite, h), kOk);
  EXPECT_EQ(WriteText(h, "answer"), kOk);
  EXPECT_EQ(dos->Close(h), kOk);
  reader.join();
  EXPECT_EQ(answer, "answer");
  EXPECT_FALSE(unblock.fired()) << "the reader waited for the end of what was written";
}

}  // namespace
}  // namespace quirn::dos
