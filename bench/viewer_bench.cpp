// The viewer module's own costs: loading and decoding the longest text (65,535 bytes) from a
// self-viewing file, and the work of one frame while the text scrolls, without the waits for
// the timer and the retrace and without the display's rendering.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "bench/pseudo_text.hpp"
#include "platform/machine.hpp"
#include "selfshow/compressor/compress_string.hpp"
#include "viewmod/line_ring.hpp"
#include "viewmod/module_loading.hpp"
#include "viewmod/motion.hpp"
#include "viewmod/status_line.hpp"
#include "viewmod/text_display.hpp"

namespace {

const std::string& LongestText() {
  static const std::string text = quirn::bench::PseudoText(65535);
  return text;
}

// A file whose first bytes stand for the module; the stream follows them.
const std::string& SelfViewingPath() {
  static const std::string path = [] {
    const std::string stream = quirn::selfshow::CompressString(LongestText()).value_or("");
    const std::string p = "/tmp/viewer_bench_" + std::to_string(::getpid()) + ".exe";
    std::ofstream(p, std::ios::binary) << std::string(1024, 'M') << stream;
    return p;
  }();
  return path;
}

std::unique_ptr<quirn::Machine> MakeMachine(quirn::StringOutputSink& out) {
  quirn::MachineOptions o;
  o.settings.Set("CLOCK", "virtual");
  o.settings.Set("DISPLAY", "headless");
  o.console = &out;
  o.host_program_path = SelfViewingPath();
  return std::make_unique<quirn::Machine>(std::move(o));
}

void LoadTextOfTheLongestText(benchmark::State& state) {
  quirn::StringOutputSink out;
  auto m = MakeMachine(out);
  for (auto _ : state) {
    quirn::viewmod::ViewerState s;
    s.file.own_name = std::string_view(m->runtime.ParamStr(0));
    s.file.TextOffset = 1024;
    s.file.TextSize = 65535;
    if (!quirn::viewmod::LoadText(*m, s)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(s.view.TextBuffer);
    m->runtime.FreeMem(s.view.TextBuffer.Near(), s.file.TextSize);
    s.view.reader.reset();
  }
  state.SetBytesProcessed(state.iterations() * 65535);
}
BENCHMARK(LoadTextOfTheLongestText)->Unit(benchmark::kMillisecond);

// One frame's work while scrolling at four lines a frame: the motion, the move (a new row
// read and drawn every fourth frame), the status line. The strip's copy at its ends is in it.
void FrameWorkWhileScrolling(benchmark::State& state) {
  quirn::StringOutputSink out;
  auto m = MakeMachine(out);
  quirn::viewmod::ViewerState s;
  s.file.own_name = std::string_view(m->runtime.ParamStr(0));
  s.file.TextOffset = 1024;
  s.file.TextSize = 65535;
  quirn::viewmod::LoadText(*m, s);
  s.view.WrapWidth = 80;
  s.layout.posbar_on = true;
  s.motion.speed = 4;
  quirn::viewmod::WorkOutSpeed(s);
  quirn::viewmod::ToStart(s);
  for (auto _ : state) {
    if (quirn::viewmod::ViewAtEnd(s)) quirn::viewmod::ToStart(s);
    s.motion.t = 4;
    s.motion.a = 6;
    quirn::viewmod::MotionUpdate(s);
    if (const auto move = quirn::viewmod::DecideMove(s, false))
      quirn::viewmod::MoveDownPixels(*m, s, move->lines);
    if (s.redraw.text) quirn::viewmod::DrawTextRows(*m, s);
    quirn::viewmod::DrawStatusLine(*m, s, true, false);
    quirn::viewmod::NoteFurthest(s);
    s.redraw.text = s.redraw.status = false;
    ++s.motion.frame_counter;
  }
}
BENCHMARK(FrameWorkWhileScrolling)->Unit(benchmark::kMicrosecond);


// Reading a line backward starts from its paragraph's first byte: the worst case is a text of
// one paragraph, word-wrapped, scrolled up a line per frame from its end.
void LineUpThroughOneParagraph(benchmark::State& state) {
  quirn::StringOutputSink out;
  auto m = MakeMachine(out);
  std::string text = LongestText();
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  std::vector<uint8_t> bytes(text.begin(), text.end());
  quirn::viewmod::ViewerState s;
  s.view.TextBuffer = quirn::FarBytes(bytes.data());
  s.file.TextSize = static_cast<uint16_t>(bytes.size());
  s.view.reader.emplace(m->runtime, s.view.TextBuffer, s.file.TextSize, true);
  s.view.WrapWidth = 80;
  s.view.furthest_pos = 0;
  int32_t pos = 0, line = 1;
  quirn::viewmod::LastScreenStart(s, pos, line);
  for (auto _ : state) {
    state.PauseTiming();
    quirn::viewmod::FillRingFrom(s, pos, line);
    state.ResumeTiming();
    benchmark::DoNotOptimize(quirn::viewmod::RingUp(s));
  }
}
BENCHMARK(LineUpThroughOneParagraph)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(SelfViewingPath().c_str());
  return 0;
}
