#include "platform/host/ending_signals.hpp"

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace quirn::host {

namespace {

// A handler may only look at what is complete, so entries are published by their counts after
// they are filled.
struct Watched {
  int sig = 0;
  struct sigaction ours {};
  struct sigaction former {};
};
constexpr int kMaxWatched = 16;
Watched g_watched[kMaxWatched];
std::atomic<int> g_watched_count{0};

struct Cleanup {
  SignalCleanup run = nullptr;
  sigset_t signals{};
};
constexpr int kMaxCleanups = 8;
Cleanup g_cleanups[kMaxCleanups];
std::atomic<int> g_cleanup_count{0};

std::mutex g_mutex;

void OnEndingSignal(int sig) {
  const int saved_errno = errno;
  // The latest first, as handlers installed one over the other would run.
  for (int i = g_cleanup_count.load() - 1; i >= 0; --i)
    if (sigismember(&g_cleanups[i].signals, sig) == 1) g_cleanups[i].run();
  const int watched = g_watched_count.load();
  for (int i = 0; i < watched; ++i)
    if (g_watched[i].sig == sig) ::sigaction(sig, &g_watched[i].former, nullptr);
  errno = saved_errno;
  // Blocked while this handler runs, so it takes effect, with the former action, on return; a
  // fault raises itself again by returning to the faulting instruction.
  ::raise(sig);
}

Watched* Find(int sig) {
  for (int i = 0; i < g_watched_count.load(); ++i)
    if (g_watched[i].sig == sig) return &g_watched[i];
  return nullptr;
}

}  // namespace

void CleanUpOnSignals(std::initializer_list<int> signals, int flags, SignalCleanup cleanup) {
  const std::lock_guard lock(g_mutex);
  const int cleanups = g_cleanup_count.load();
  for (int i = 0; i < cleanups; ++i)
    if (g_cleanups[i].run == cleanup) return;
  if (cleanups == kMaxCleanups) return;
  Cleanup& c = g_cleanups[cleanups];
  c.run = cleanup;
  sigemptyset(&c.signals);
  for (int sig : signals) sigaddset(&c.signals, sig);
  g_cleanup_count.store(cleanups + 1);

  for (int sig : signals) {
    if (Watched* w = Find(sig)) {
      // Ours already: it also takes this caller's flags and blocks this caller's signals.
      w->ours.sa_flags |= flags;
      for (int s : signals) sigaddset(&w->ours.sa_mask, s);
      ::sigaction(sig, &w->ours, nullptr);
      continue;
    }
    struct sigaction now {};
    ::sigaction(sig, nullptr, &now);
    if (now.sa_handler == SIG_IGN) continue;  // ignored stays ignored (nohup)
    const int count = g_watched_count.load();
    if (count == kMaxWatched) continue;
    Watched& w = g_watched[count];
    w.sig = sig;
    w.former = now;
    w.ours = {};
    w.ours.sa_handler = OnEndingSignal;
    sigemptyset(&w.ours.sa_mask);
    for (int s : signals) sigaddset(&w.ours.sa_mask, s);
    w.ours.sa_flags = flags;
    g_watched_count.store(count + 1);
    ::sigaction(sig, &w.ours, nullptr);
  }
}

}  // namespace quirn::host
