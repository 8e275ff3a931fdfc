#pragma once
// Work that must be undone when a signal ends the process (a half-written file, a terminal in
// raw mode). A handler is installed once per signal, on top of the action the signal had; it
// runs the cleanups that asked for that signal and then raises it again with that former
// action. A signal that is ignored stays ignored (nohup).
#include <initializer_list>

namespace quirn::host {

// Must be async-signal-safe: it runs inside the handler, with the watched signals blocked.
using SignalCleanup = void (*)();

// Runs `cleanup` when one of `signals` arrives. `flags` go into the handler's sigaction (e.g.
// SA_RESETHAND for faults, so a fault in a cleanup ends the process instead of looping). Asking
// again with the same `cleanup` does nothing.
void CleanUpOnSignals(std::initializer_list<int> signals, int flags, SignalCleanup cleanup);

}  // namespace quirn::host
