#include "platform/host/ending_signals.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace quirn::host {
namespace {

// Signal dispositions are per process, so every case runs in a child of its own; the child
// reports through a pipe what its cleanups and handlers did, and then ends as the signal says.
int g_report = -1;
void Report(char c) { (void)::write(g_report, &c, 1); }
void CleanUpA() { Report('A'); }
void CleanUpB() {
  Report('B');
  errno = EIO;  // a cleanup's errno must not reach the interrupted code
}
void FormerHandler(int) {
  Report(errno == ERANGE ? 'F' : 'f');
  ::_exit(3);
}

struct Outcome {
  std::string reported;
  int status = 0;
};

template <typename Child>
Outcome InChild(Child child) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    g_report = fds[1];
    child();
    ::_exit(0);
  }
  ::close(fds[1]);
  Outcome o;
  char buf[64];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) o.reported.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  ::waitpid(pid, &o.status, 0);
  return o;
}

bool EndedBy(const Outcome& o, int sig) { return WIFSIGNALED(o.status) && WTERMSIG(o.status) == sig; }

TEST(EndingSignals, EveryCleanupOfTheSignalRunsOnceLatestFirstAndTheSignalThenEndsTheProcess) {
  const Outcome o = InChild([] {
    CleanUpOnSignals({SIGTERM, SIGUSR1}, 0, CleanUpA);
    CleanUpOnSignals({SIGTERM, SIGUSR2}, SA_RESETHAND, CleanUpB);
    CleanUpOnSignals({SIGTERM}, 0, CleanUpA);  // asked again: still once
    ::raise(SIGTERM);
  });
  EXPECT_EQ(o.reported, "BA");
  EXPECT_TRUE(EndedBy(o, SIGTERM)) << o.status;
}

TEST(EndingSignals, OnlyTheCleanupsThatAskedForTheSignalRun) {
  const Outcome o = InChild([] {
    CleanUpOnSignals({SIGUSR1}, 0, CleanUpA);
    CleanUpOnSignals({SIGUSR2}, 0, CleanUpB);
    ::raise(SIGUSR2);
  });
  EXPECT_EQ(o.reported, "B");
  EXPECT_TRUE(EndedBy(o, SIGUSR2)) << o.status;
}

TEST(EndingSignals, AnIgnoredSignalStaysIgnored) {
  const Outcome o = InChild([] {
    ::signal(SIGHUP, SIG_IGN);
    CleanUpOnSignals({SIGHUP}, 0, CleanUpA);
    ::raise(SIGHUP);
    Report('Z');
  });
  EXPECT_EQ(o.reported, "Z");
  EXPECT_TRUE(WIFEXITED(o.status) && WEXITSTATUS(o.status) == 0) << o.status;
}

TEST(EndingSignals, TheFormerHandlerRunsAfterTheCleanupsWithTheInterruptedErrno) {
  const Outcome o = InChild([] {
    ::signal(SIGINT, FormerHandler);
    CleanUpOnSignals({SIGINT}, 0, CleanUpB);
    errno = ERANGE;
    ::raise(SIGINT);
  });
  EXPECT_EQ(o.reported, "BF");
  EXPECT_TRUE(WIFEXITED(o.status) && WEXITSTATUS(o.status) == 3) << o.status;
}

}  // namespace
}  // namespace quirn::host
