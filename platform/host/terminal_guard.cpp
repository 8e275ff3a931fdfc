#include "platform/host/terminal_guard.hpp"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/host/terminal_io.hpp"

namespace quirn::host {

namespace {

// The terminals to give back when a signal ends the process. A signal handler may only look
// at what is complete, so a slot is published by its `active` flag after it is filled.
struct Slot {
  std::atomic<bool> active{false};
  int fd = -1;
  termios saved{};
  char restore[128] = {};
  size_t restore_size = 0;
};
constexpr int kSlots = 4;
Slot g_slots[kSlots];
std::mutex g_slots_mutex;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
struct sigaction g_previous[std::size(kEndingSignals)];
bool g_handlers_installed = false;

void GiveBack(Slot& s) {
  WriteAll(s.fd, s.restore, s.restore_size);
  ::tcsetattr(s.fd, TCSANOW, &s.saved);
}

void OnEndingSignal(int sig) {
  const int saved_errno = errno;
  for (Slot& s : g_slots)
    if (s.active.exchange(false)) GiveBack(s);
  for (size_t i = 0; i < std::size(kEndingSignals); ++i)
    if (kEndingSignals[i] == sig) ::sigaction(sig, &g_previous[i], nullptr);
  errno = saved_errno;
  // Blocked while this handler runs, so it takes effect, with the former action, on return; a
  // fault raises itself again by returning to the faulting instruction.
  ::raise(sig);
}

void InstallHandlers() {
  if (g_handlers_installed) return;
  g_handlers_installed = true;
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
    struct sigaction now{};
    ::sigaction(kEndingSignals[i], nullptr, &now);
    g_previous[i] = now;
    if (now.sa_handler == SIG_IGN) continue;  // ignored stays ignored (nohup)
    struct sigaction ours{};
    ours.sa_handler = OnEndingSignal;
    sigemptyset(&ours.sa_mask);
    for (int s : kEndingSignals) sigaddset(&ours.sa_mask, s);
    ours.sa_flags = SA_RESETHAND;
    ::sigaction(kEndingSignals[i], &ours, nullptr);
  }
}

}  // namespace

TerminalGuard::TerminalGuard(int fd) : fd_(fd) {}

TerminalGuard::~TerminalGuard() { Restore(); }

bool TerminalGuard::Enter(const std::string& restore) {
  if (slot_ >= 0) return true;
  termios saved{};
  if (::tcgetattr(fd_, &saved) != 0) return false;
  const std::lock_guard lock(g_slots_mutex);
  int free_slot = -1;
  for (int i = 0; i < kSlots; ++i)
    if (!g_slots[i].active.load() && g_slots[i].fd < 0) {
      free_slot = i;
      break;
    }
  if (free_slot < 0 || restore.size() > sizeof g_slots[0].restore) return false;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
  raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(fd_, TCSANOW, &raw) != 0) return false;
  Slot& s = g_slots[free_slot];
  s.fd = fd_;
  s.saved = saved;
  std::memcpy(s.restore, restore.data(), restore.size());
  s.restore_size = restore.size();
  InstallHandlers();
  s.active.store(true);
  slot_ = free_slot;
  return true;
}

bool TerminalGuard::SetRestore(const std::string& restore) {
  if (slot_ < 0) return false;
  const std::lock_guard lock(g_slots_mutex);
  Slot& s = g_slots[slot_];
  if (restore.size() > sizeof s.restore) return false;
  // Out of the signal handler's sight while it changes.
  s.active.store(false);
  std::memcpy(s.restore, restore.data(), restore.size());
  s.restore_size = restore.size();
  s.active.store(true);
  return true;
}

void TerminalGuard::Restore() {
  if (slot_ < 0) return;
  const std::lock_guard lock(g_slots_mutex);
  Slot& s = g_slots[slot_];
  if (s.active.exchange(false)) GiveBack(s);
  s.fd = -1;
  slot_ = -1;
}

}  // namespace quirn::host

