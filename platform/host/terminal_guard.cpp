/*
 * Switches a terminal to raw mode and later writes its restore text and resets its saved settings,
 * from a guard or from a signal handler. Enter claims a slot in a shared table, SetRestore
 * replaces the text kept there, and Restore frees it. The mutex orders guards among themselves;
 * the active flag settles whether guard or handler gives back.
 */
#include "platform/host/terminal_guard.hpp"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/host/ending_signals.hpp"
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

void GiveBack(Slot& s) {
  WriteAll(s.fd, s.restore, s.restore_size);
  ::tcsetattr(s.fd, TCSANOW, &s.saved);
}

// Takes no lock, since the interrupted thread may hold g_slots_mutex and waiting for it would
// hang.
void GiveBackAll() {
  for (Slot& s : g_slots)
    if (s.active.exchange(false)) GiveBack(s);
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
  // Both tests matter: after GiveBackAll a slot is inactive but keeps its fd, so it stays claimed
  // until its guard calls Restore.
  for (int i = 0; i < kSlots; ++i)
    if (!g_slots[i].active.load() && g_slots[i].fd < 0) {
      free_slot = i;
      break;
    }
  // Exactly 128 bytes still fit, as restore_size holds the length and no terminator is stored.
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
  CleanUpOnSignals({SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE}, SA_RESETHAND,
                   GiveBackAll);
  s.active.store(true);
  slot_ = free_slot;
  return true;
}

bool TerminalGuard::SetRestore(const std::string& restore) {
  if (slot_ < 0) return false;
  const std::lock_guard lock(g_slots_mutex);
  Slot& s = g_slots[slot_];
  // A text that is too long leaves the earlier one in force.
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
  // The exchange lets only one side win, so a terminal the handler has already given back is not
  // written to again.
  if (s.active.exchange(false)) GiveBack(s);
  s.fd = -1;
  slot_ = -1;
}

}  // namespace quirn::host

