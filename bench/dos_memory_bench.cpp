// What a swapped-out program costs on this platform: 36 KiB (the switcher's image) to extended
// memory in one XMS move, through the EMS page frame page by page, and one EXEC of a host
// program that does nothing.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/dos/dos_kernel.hpp"
#include "platform/machine.hpp"

namespace {

// Drives an emulated machine through the calls a DOS program would make for the two memory moves,
// and through its kernel object for the EXEC. Each benchmark builds a machine of its own and
// allocates its handle before the timed loop. The memory loops clear and refill the registers
// before each call, since results come back in them.
constexpr uint32_t kImage = 36 * 1024;

std::unique_ptr<quirn::Machine> MakeMachine() {
  quirn::MachineOptions o;
  o.program_paragraphs = 0x1000;
  // The options take only the sink's address, so the sink is static and outlives the machines made
  // here.
  static quirn::StringOutputSink sink;
  o.console = &sink;
  return std::make_unique<quirn::Machine>(std::move(o));
}

void XmsMove(benchmark::State& state) {
  auto m = MakeMachine();
  quirn::Registers r;
  r.ax = 0x4310;
  m->Interrupt(0x2F, r);
  const quirn::FarPtr entry{r.es, r.bx};
  r = {};
  r.ax = 0x0900;
  // XMS function 09h takes the block's size in KB, so 64 leaves room for the 36 KB image.
  r.dx = 64;
  m->CallFar(entry, r);
  const uint16_t handle = r.dx;
  const quirn::FarPtr record{0x2000, 0};
  m->memory.Write32(record, kImage);
  // Source handle 0 makes the source offset a real-mode segment:offset pointer; with the block's
  // handle, the destination offset counts from the block's start.
  m->memory.Write16(record + 4, 0);
  m->memory.Write32(record + 6, quirn::FarPtr{0x3000, 0}.Packed());
  m->memory.Write16(record + 10, handle);
  m->memory.Write32(record + 12, 0);
  for (auto _ : state) {
    r = {};
    r.ax = 0x0B00;
    r.ds = record.seg;
    r.si = record.off;
    m->CallFar(entry, r);
    benchmark::DoNotOptimize(r.ax);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kImage);
}
BENCHMARK(XmsMove);

void EmsThroughPageFrame(benchmark::State& state) {
  auto m = MakeMachine();
  quirn::Registers r;
  r.ax = 0x4300;
  r.bx = 3;
  m->Interrupt(0x67, r);
  const uint16_t handle = r.dx;
  std::vector<uint8_t> page(16384, 0x5A);
  for (auto _ : state) {
    // 36,864 bytes need logical pages 0 to 2: two full ones and 4,096 bytes of the third, each
    // mapped in turn at physical page 0.
    for (uint16_t logical = 0; logical * 16384u < kImage; ++logical) {
      r = {};
      r.ax = 0x4400;
      r.bx = logical;
      r.dx = handle;
      m->Interrupt(0x67, r);
      m->memory.WriteBlock(quirn::FarPtr{0xE000, 0}, std::span<const uint8_t>(page).first(std::min<size_t>(16384, kImage - logical * 16384u)));
    }
    r = {};
    r.ax = 0x4400;
    // Logical page FFFFh unmaps the physical page, so each pass also pays for this call.
    r.bx = 0xFFFF;
    r.dx = handle;
    m->Interrupt(0x67, r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kImage);
}
BENCHMARK(EmsThroughPageFrame);

void ExecOfAHostProgram(benchmark::State& state) {
  auto m = MakeMachine();
  for (auto _ : state) {
    quirn::dos::ExecRequest req;
    benchmark::DoNotOptimize(m->kernel.ExecHost("/bin/true", req));
    m->kernel.ReturnCode();
  }
}
BENCHMARK(ExecOfAHostProgram)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
