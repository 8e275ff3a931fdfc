// What swapping the switcher out and back in adds to a run of a program: a plain EXEC of
// /bin/true beside the switcher's whole run of it, with each swap medium.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/machine.hpp"
#include "switch/run_program.hpp"
#include "switch/prepare_swap.hpp"
#include "switch/write_swap_image.hpp"
#include "switch/switch_main.hpp"
#include "switch/switcher.hpp"

namespace {

// A small folder holding the swap file (named by TMP in the environment the machine is built
// from) and a copy of /bin/true, so that looking the program up costs little beside the swap.
struct Folder {
  std::string host;
  std::string program;
  Folder() {
    char tmpl[] = "/tmp/quirn-bench-XXXXXX";
    host = ::mkdtemp(tmpl);
    std::filesystem::copy_file("/bin/true", host + "/true");
    std::string dos = "C:" + host;
    for (char& c : dos) c = c == '/' ? '\\' : c;
    ::setenv("TMP", dos.c_str(), 1);
    program = dos + "\\TRUE.";
  }
  ~Folder() { std::filesystem::remove_all(host); }
};

Folder& TheFolder() {
  static Folder folder;
  return folder;
}

std::unique_ptr<quirn::Machine> MakeMachine(const char* ems, const char* xms) {
  TheFolder();
  static quirn::StringOutputSink sink;
  quirn::MachineOptions o;
  o.settings.Set("EMS", ems).Set("XMS", xms);
  o.program_paragraphs = quirn::switcher::kProgramParagraphs;
  o.console = &sink;
  o.host_program_path = "/usr/bin/switch";
  return std::make_unique<quirn::Machine>(std::move(o));
}

void PlainExec(benchmark::State& state) {
  auto m = MakeMachine("0", "0");
  quirn::Registers r;
  r.ax = 0x4800;
  r.bx = 0x20;
  m->Interrupt(0x21, r);
  const uint16_t seg = r.ax;
  const std::string path = TheFolder().program;
  m->memory.WriteBlock(quirn::FarPtr{seg, 0}, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(path.c_str()), path.size() + 1));
  m->memory.Write16(quirn::FarPtr{seg, 0x80}, 0x0D00);  // empty tail
  m->memory.Write16(quirn::FarPtr{seg, 0x100}, 0);
  m->memory.Write32(quirn::FarPtr{seg, 0x102}, quirn::FarPtr{seg, 0x80}.Packed());
  for (auto _ : state) {
    r = {};
    r.ax = 0x4B00;
    r.ds = seg;
    r.dx = 0;
    r.es = seg;
    r.bx = 0x100;
    m->Interrupt(0x21, r);
    r = {};
    r.ax = 0x4D00;
    m->Interrupt(0x21, r);
    benchmark::DoNotOptimize(r.ax);
  }
}
BENCHMARK(PlainExec)->Unit(benchmark::kMicrosecond);

void SwitcherRun(benchmark::State& state, const char* ems, const char* xms) {
  auto m = MakeMachine(ems, xms);
  quirn::switcher::Switcher s(*m);
  for (auto _ : state) {
    const uint16_t result = quirn::switcher::RunProgram(s, quirn::ShortString(TheFolder().program), quirn::ShortString());
    if (result != 0) state.SkipWithError("the run failed");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK_CAPTURE(SwitcherRun, Ems, "2048", "4096")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SwitcherRun, Xms, "0", "4096")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SwitcherRun, File, "0", "0")->Unit(benchmark::kMicrosecond);

// The swap out alone: claiming the medium and writing the switcher's image to it.
void SwapOut(benchmark::State& state, const char* ems, const char* xms) {
  auto m = MakeMachine(ems, xms);
  quirn::switcher::Switcher s(*m);
  const quirn::ShortString folder(std::string(::getenv("TMP")) + "\\");
  const uint16_t flags = quirn::switcher::kUseEms | quirn::switcher::kUseXms | quirn::switcher::kUseFile |
                         quirn::switcher::kCreateUnique | quirn::switcher::kKeepEnvironment;
  for (auto _ : state) {
    if (quirn::switcher::PrepareSwap(s, folder, flags) < 0 || quirn::switcher::WriteSwapImage(s) != 0)
      state.SkipWithError("no swap");
    quirn::switcher::ReleaseStorage(s);
  }
}
BENCHMARK_CAPTURE(SwapOut, Ems, "2048", "4096")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SwapOut, Xms, "0", "4096")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SwapOut, File, "0", "0")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
