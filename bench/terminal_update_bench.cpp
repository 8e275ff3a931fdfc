// One terminal update after the text moved up by one row, into a string: the time and the bytes
// a terminal receives per scrolled row.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/host/terminal_screen.hpp"

namespace {

using quirn::host::TerminalScreen;
using quirn::host::TextScanout;

// Text line `line` on row `r`: words of letters with blanks, a colour per line.
void ShowLine(TextScanout& t, int r, int line) {
  for (int c = 0; c < t.columns; ++c) {
    const int v = (line * 131 + c * 17) % 97;
    auto& cell = t.cells[static_cast<size_t>(r * t.columns + c)];
    cell.character = static_cast<uint8_t>(v % 6 == 0 ? ' ' : 'a' + v % 26);
    cell.attribute = static_cast<uint8_t>(line % 3 == 0 ? 0x1E : 0x17);
  }
}

void BM_TerminalUpdateAfterOneRowScroll(benchmark::State& state) {
  TextScanout t;
  t.columns = 80;
  t.rows = 25;
  t.cells.resize(80 * 25);
  for (int i = 0; i < 16; ++i) t.colours[i] = static_cast<uint32_t>(i * 0x0A0B0C);
  // 24 text rows and a status line that stays, as the viewer shows them.
  for (int r = 0; r < 25; ++r) ShowLine(t, r, r == 24 ? -1 : r);
  TerminalScreen screen(TerminalScreen::Colours::kTrue);
  std::string out;
  screen.Update(t, out);
  int top = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++top;
    for (int r = 0; r < 24; ++r) ShowLine(t, r, top + r);
    out.clear();
    state.ResumeTiming();
    screen.Update(t, out);
    benchmark::DoNotOptimize(out.data());
    bytes += out.size();
  }
  state.counters["bytes_per_update"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TerminalUpdateAfterOneRowScroll);

}  // namespace

BENCHMARK_MAIN();
