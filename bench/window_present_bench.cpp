// The window display's cost while a program scrolls at 70 frames a second: the share of a core
// the whole process (every thread, the renderer's included) spends on presenting and polling.
// Needs a graphical display, e.g. `xvfb-run build-bench/bench/window_present_bench`.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/window/window_display.hpp"

namespace {

using namespace quirn::host;

class NoInput : public HostInput {
 public:
  void ScanCode(uint8_t) override {}
  void MouseMotion(int, int) override {}
  void MouseButton(int, bool) override {}
  void CloseRequested() override {}
};

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_WindowAt70Hz(benchmark::State& state) {
  auto window = WindowDisplay::Open("window cost");
  if (!window) {
    state.SkipWithError("no graphical display");
    return;
  }
  // Rows of 16 pixel lines that move up one line per frame, made before the clock runs.
  std::vector<Frame> frames(16);
  for (int f = 0; f < 16; ++f) {
    frames[f].width = 720;
    frames[f].height = 400;
    frames[f].pixels.resize(720 * 400);
    for (int y = 0; y < 400; ++y)
      std::fill_n(frames[f].pixels.begin() + y * 720, 720, ((y + f) / 16) % 2 ? 0x0000AAu : 0xAAAAAAu);
  }
  TextScanout text;
  text.columns = 80;
  text.rows = 25;
  NoInput input;
  constexpr int kFrames = 210;  // three seconds
  const auto period = std::chrono::nanoseconds(1'000'000'000 / 70);
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const double cpu_start = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    for (int f = 0; f < kFrames; ++f) {
      window->Present(frames[f % 16], text);
      // The program polls at its interrupt points in between.
      for (int p = 0; p < 200; ++p) window->Poll(input);
      next += period;
      std::this_thread::sleep_until(next);
    }
    cpu += ProcessCpuSeconds() - cpu_start;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.SetLabel("renderer " + window->RendererName());
  state.counters["core_percent"] = 100.0 * cpu / wall;
  state.counters["cpu_us_per_frame"] = 1e6 * cpu / (kFrames * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_WindowAt70Hz)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
