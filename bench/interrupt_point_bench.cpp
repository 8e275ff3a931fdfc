// The cost of one port access, which is an interrupt point: devices brought up to the clock,
// pending interrupts delivered, the display presented and polled when due. Loops that poll a
// port (retrace, timer latch, keyboard status) pay it on every pass.
#include <benchmark/benchmark.h>

#include "platform/machine.hpp"

namespace {

std::unique_ptr<quirn::Machine> MakeMachine(const char* clock, bool full_screen) {
  static quirn::StringOutputSink out;
  quirn::MachineOptions o;
  o.settings.Set("CLOCK", clock).Set("DISPLAY", "headless");
  o.console = &out;
  o.full_screen = full_screen;
  auto m = std::make_unique<quirn::Machine>(std::move(o));
  m->Start();
  return m;
}

void BM_PortRead(benchmark::State& state, const char* clock) {
  auto m = MakeMachine(clock, true);
  for (auto _ : state) benchmark::DoNotOptimize(m->In(0x61));
}
BENCHMARK_CAPTURE(BM_PortRead, virtual_clock, "virtual");
BENCHMARK_CAPTURE(BM_PortRead, real_clock, "real");

// A PIT latch and two counter reads, as a frame's timer wait does per pass.
void BM_TimerLatchRead(benchmark::State& state) {
  auto m = MakeMachine("virtual", true);
  for (auto _ : state) {
    m->Out(0x43, 0x00);
    benchmark::DoNotOptimize(m->In(0x40) | (m->In(0x40) << 8));
  }
}
BENCHMARK(BM_TimerLatchRead);

// One second of virtual machine time idled away: 20000 passes with 18 ticks delivered.
void BM_IdleSecond(benchmark::State& state) {
  auto m = MakeMachine("virtual", false);
  for (auto _ : state)
    for (int i = 0; i < 20000; ++i) m->Idle();
}
BENCHMARK(BM_IdleSecond)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
