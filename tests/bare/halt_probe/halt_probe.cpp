// The ways a program ends, for the comparison of the two builds of the runtime: built as the
// other programs are (a halt is a throw) and as the viewer module is (no exceptions: a halt is
// a jump). Each scenario is argv[1]; the run must look the same from outside in both builds.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/machine.hpp"

namespace {

using quirn::Machine;
using quirn::Registers;

constexpr uint8_t kTimerVector = 8;

void Report(Machine& m, const char* what) {
  m.runtime.WriteLn(std::string(what) + ": interrupts " + (m.InterruptsEnabled() ? "on" : "off") +
                    ", routines " + std::to_string(m.RunningRoutines()) + ", error " +
                    std::to_string(m.runtime.ErrorCode()));
}

// Waits on the timer until `ticks` timer routines have run (or a bound is reached).
int CountTicks(Machine& m, int ticks) {
  static int count;
  count = 0;
  m.memory.SetVector(kTimerVector, m.callbacks.Register([](Machine& mm, Registers&) {
    ++count;
    mm.Out(0x20, 0x20);
  }));
  for (int pass = 0; pass < 100000 && count < ticks; ++pass) m.WaitForInterrupt();
  return count;
}

// A timer routine that halts the program from inside it, before its end of interrupt.
void HaltOnNextTick(Machine& m, int code) {
  static int halt_code;
  halt_code = code;
  m.memory.SetVector(kTimerVector, m.callbacks.Register([](Machine& mm, Registers&) { mm.runtime.Halt(halt_code); }));
}

int Scenario(Machine& m, const std::string& name) {
  if (name == "halt-in-routine") {
    // The exit procedure finds the routine ended: interrupts on, and the timer comes again
    // once it has sent the end of interrupt the halted routine never sent.
    m.runtime.AddExitProc([&m] {
      Report(m, "exit procedure");
      m.Out(0x20, 0x20);
      m.runtime.WriteLn("ticks after the halt: " + std::to_string(CountTicks(m, 3)));
    });
    HaltOnNextTick(m, 5);
    for (;;) m.WaitForInterrupt();
  }
  if (name == "halt-in-exit-procedure") {
    // A halt in an exit procedure (here from a routine it waits on) ends only that one.
    m.runtime.AddExitProc([&m] { Report(m, "first exit procedure"); });
    m.runtime.AddExitProc([&m] {
      m.runtime.WriteLn("second exit procedure waits");
      HaltOnNextTick(m, 9);
      for (;;) m.WaitForInterrupt();
    });
    m.runtime.WriteLn("main ends");
    return 4;
  }
  if (name == "run-time-error") {
    m.runtime.AddExitProc([&m] { Report(m, "exit procedure"); });
    m.runtime.RunError(100);
  }
  if (name == "host-memory") {
    // More than any host has: the heap's run-time error stop.
    m.runtime.AddExitProc([&m] { Report(m, "exit procedure"); });
    volatile size_t huge = size_t{1} << 50;
    char* volatile block = new char[huge];
    block[0] = 1;
    return 0;
  }
  if (name == "host-memory-in-exit-procedure") {
    m.runtime.AddExitProc([] {
      volatile size_t huge = size_t{1} << 50;
      char* volatile block = new char[huge];
      block[0] = 1;
    });
    return 0;
  }
  if (name == "library-failure") {
    // A check of the C++ library that fails: the message of an uncaught exception, then abort.
    volatile size_t at = 3;
    const std::string empty;
    return empty.at(at);
  }
  std::fprintf(stderr, "unknown scenario %s\n", name.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Machine m(Machine::HostOptions(argc, argv));
  if (std::strcmp(argv[1], "halt-before-the-run") == 0) m.runtime.Halt(3);
  return quirn::RunProgram(m, [name = std::string(argv[1])](Machine& pc, const std::vector<std::string>&) {
    return Scenario(pc, name);
  });
}
