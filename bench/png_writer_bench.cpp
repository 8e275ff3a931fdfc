// The own PNG writer against libpng at its defaults (what the snapshots used before) on a few
// typical screens: the time of each, and as counters the file sizes and ours / libpng's.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/pseudo_text.hpp"
#include "platform/hardware/vga/vga_render.hpp"
#include "platform/host/png_writer.hpp"
#include "platform/machine.hpp"
#include "tests/platform_vga/png_reader.hpp"

namespace {

using quirn::FarPtr;

// Draws screens into an emulated machine's text memory, renders each to a frame and times two PNG
// encoders on it. ScreenFrame does the drawing and keeps the result, so both benchmarks encode the
// same pixels and later calls skip the machine. The benchmark argument is a Screen value, which
// picks the frame and its label.
void Cell(quirn::Machine& m, int address, uint8_t ch, uint8_t attr) {
  // A cell is two bytes, character low and attribute high: row 1, column 0 is address 80, at
  // offset 160.
  m.memory.Write16(FarPtr{0xB800, static_cast<uint16_t>(2 * address)}, static_cast<uint16_t>(attr << 8 | ch));
}

// A page of text in light grey on black with an inverse status line on top and at the bottom,
// as the viewer shows it.
void TextPage(quirn::Machine& m, int rows) {
  const std::string text = quirn::bench::PseudoText(20000);
  size_t at = 0;
  for (int row = 0; row < rows; ++row) {
    const bool status = row == 0 || row == rows - 1;
    size_t end = text.find('\n', at);
    // The lines end in CR LF, so the extra 1 drops the CR. Status rows take no text and leave the
    // position alone.
    const std::string line = status ? " QUIRN.TXT   line 1 of 400" : text.substr(at, end - at - 1);
    if (!status) at = end + 1;
    for (int col = 0; col < 80; ++col) {
      const char c = col < static_cast<int>(line.size()) ? line[static_cast<size_t>(col)] : ' ';
      Cell(m, row * 80 + col, static_cast<uint8_t>(c), status ? 0x70 : 0x07);
    }
  }
}

// The values index both kScreenNames and the frame cache, and the benchmarks run the range from
// kLetterA to kEmpty. A new screen needs a name at the same place, a larger cache and a place
// within that range.
enum Screen { kLetterA, kText25, kText50, kEveryCell8Dot, kEmpty };

const char* const kScreenNames[] = {"80x25 'A' white on blue", "80x25 text page", "80x50 text page",
                                    "80x25 every char+colour, 8-dot", "empty 80x25"};

const quirn::host::Frame& ScreenFrame(Screen s) {
  static quirn::host::Frame frames[5];
  quirn::host::Frame& f = frames[s];
  // A frame without pixels has not been rendered yet; a filled one is returned as it is.
  if (!f.pixels.empty()) return f;
  quirn::StringOutputSink out;
  quirn::MachineOptions o;
  o.settings.Set("CLOCK", "virtual");
  o.console = &out;
  o.tty_path = "/dev/null";
  quirn::Machine m(std::move(o));
  quirn::Registers r;
  switch (s) {
    case kLetterA:
      for (int a = 0; a < 2000; ++a) Cell(m, a, 'A', 0x1F);
      break;
    case kText25:
      TextPage(m, 25);
      break;
    case kText50:
      // Video BIOS function 1112h loads the 8x8 ROM font, which gives 50 rows on a 400-line text
      // screen.
      r.ax = 0x1112;
      m.Interrupt(0x10, r);
      TextPage(m, 50);
      break;
    case kEveryCell8Dot:
      // The word sends index 1 in its low byte and value 1 in its high byte: bit 0 of the
      // sequencer's clocking mode register selects characters 8 dots wide instead of 9.
      m.OutWord(0x3C4, 0x0101);
      // The character changes with each cell and wraps after 256, the attribute changes every 7
      // cells: cell 300 gets character 44 and attribute 42.
      for (int a = 0; a < 2000; ++a) Cell(m, a, static_cast<uint8_t>(a), static_cast<uint8_t>(a / 7));
      break;
    case kEmpty:
      break;
  }
  quirn::RenderFrame(m.vga, m.memory, 0, f);
  return f;
}

void BM_OwnPng(benchmark::State& state) {
  const auto screen = static_cast<Screen>(state.range(0));
  const quirn::host::Frame& frame = ScreenFrame(screen);
  size_t size = 0;
  for (auto _ : state) {
    const std::vector<uint8_t> file = quirn::host::EncodePng(frame);
    size = file.size();
    benchmark::DoNotOptimize(file.data());
  }
  // Encoded once after the timed loop, only for its size; a size_ratio below 1 means the own
  // writer's file is the smaller one.
  const double theirs = static_cast<double>(quirn::test::LibpngEncode(frame).size());
  state.SetLabel(kScreenNames[screen]);
  state.counters["bytes"] = static_cast<double>(size);
  state.counters["libpng_bytes"] = theirs;
  state.counters["size_ratio"] = static_cast<double>(size) / theirs;
}
BENCHMARK(BM_OwnPng)->DenseRange(kLetterA, kEmpty)->Unit(benchmark::kMillisecond);

void BM_Libpng(benchmark::State& state) {
  const auto screen = static_cast<Screen>(state.range(0));
  const quirn::host::Frame& frame = ScreenFrame(screen);
  size_t size = 0;
  for (auto _ : state) {
    const std::vector<uint8_t> file = quirn::test::LibpngEncode(frame);
    size = file.size();
    benchmark::DoNotOptimize(file.data());
  }
  state.SetLabel(kScreenNames[screen]);
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_Libpng)->DenseRange(kLetterA, kEmpty)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
