// Cost of scanning out one full text frame (720x400, 9-dot cells), the work the window display
// does at 70 Hz; and of the text scan-out the terminal display reads.
#include <benchmark/benchmark.h>

#include "platform/hardware/vga/vga_render.hpp"
#include "platform/machine.hpp"

namespace {

std::unique_ptr<quirn::Machine> TextMachine(quirn::StringOutputSink& out) {
  quirn::MachineOptions o;
  o.settings.Set("CLOCK", "virtual");
  o.console = &out;
  o.tty_path = "/dev/null";
  auto m = std::make_unique<quirn::Machine>(std::move(o));
  for (uint16_t i = 0; i < 0x4000; ++i)
    m->memory.Write16(quirn::FarPtr{0xB800, static_cast<uint16_t>(2 * i)},
                      static_cast<uint16_t>(((i * 7) & 0x7F) << 8 | (0x21 + i % 94)));
  return m;
}

void BM_RenderTextFrame(benchmark::State& state) {
  quirn::StringOutputSink out;
  auto m = TextMachine(out);
  quirn::host::Frame frame;
  uint64_t n = 0;
  for (auto _ : state) {
    quirn::RenderFrame(m->vga, m->memory, n++, frame);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderTextFrame);

void BM_RenderSplitScrolledFrame(benchmark::State& state) {
  quirn::StringOutputSink out;
  auto m = TextMachine(out);
  m->OutWord(0x3D4, 0x0508);  // preset row scan 5
  m->OutWord(0x3D4, 0x7F18);  // split screen below line 383
  m->OutWord(0x3D4, 0x0F09);
  m->OutWord(0x3D4, 0x060C);  // start at buffer row 20
  m->OutWord(0x3D4, 0x400D);
  quirn::host::Frame frame;
  for (auto _ : state) {
    quirn::RenderFrame(m->vga, m->memory, 0, frame);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
}
BENCHMARK(BM_RenderSplitScrolledFrame);

void BM_ScanOutText(benchmark::State& state) {
  quirn::StringOutputSink out;
  auto m = TextMachine(out);
  for (auto _ : state) {
    quirn::host::TextScanout t = quirn::ScanOutText(m->vga, m->memory, 0);
    benchmark::DoNotOptimize(t.cells.data());
  }
}
BENCHMARK(BM_ScanOutText);

}  // namespace

BENCHMARK_MAIN();
