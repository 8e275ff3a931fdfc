// LOWMEM KB PROGRAM [ARGS]: test tool run in DOSBox: takes the top of free memory for itself,
// leaving KB kilobytes free at the bottom, runs PROGRAM there (EXEC) and ends with its exit code.
#include <cstdint>

#include "real_pc/dos_heap.hpp"
#include "real_pc/dos_runtime.hpp"
#include "real_pc/interrupt_call.hpp"
#include "tests/dos/tools/command_tail.hpp"

namespace quirn::real_pc {

namespace {

uint16_t Near(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

void SetStrategy(uint16_t strategy) {
  Registers r;
  r.ax = 0x5801;
  r.bx = strategy;
  Interrupt(0x21, r);
}

// The EXEC parameter block: environment (0 = the caller's), command tail, two FCBs.
struct [[gnu::packed]] ExecBlock {
  uint16_t environment;
  uint16_t tail_off, tail_seg;
  uint16_t fcb1_off, fcb1_seg;
  uint16_t fcb2_off, fcb2_seg;
};

char program[80];
char tail[130];
uint8_t fcb[2][37];
ExecBlock block;

}  // namespace

int ProgramMain() {
  char kb_text[8];
  if (!dostest::TailWord(0, kb_text, sizeof kb_text) || !dostest::TailWord(1, program, sizeof program)) {
    WriteOut("usage: LOWMEM KB PROGRAM [ARGS]\r\n");
    return 2;
  }
  uint16_t kb = 0;
  for (const char* c = kb_text; *c >= '0' && *c <= '9'; ++c) kb = static_cast<uint16_t>(kb * 10 + (*c - '0'));

  // Last fit: the block taken lies at the top, the memory left free below it.
  const uint16_t free_paragraphs = LargestFreeParagraphs();
  const auto keep = static_cast<uint16_t>(kb * 64u);
  if (free_paragraphs > keep + 1) {
    SetStrategy(2);
    const uint16_t taken = AllocateParagraphs(static_cast<uint16_t>(free_paragraphs - keep - 1));
    SetStrategy(0);
    if (taken == 0) return 3;
  }

  char args[128] = {};
  dostest::TailFrom(2, args, sizeof args);
  uint8_t n = 0;
  tail[1] = ' ';
  for (const char* c = args; *c && n < 125; ++c) tail[2 + n++] = *c;
  tail[0] = static_cast<char>(n + 1);
  tail[2 + n] = '\r';
  const uint16_t ds = DataSegment();
  block = ExecBlock{0, Near(tail), ds, Near(fcb[0]), ds, Near(fcb[1]), ds};
  Registers r;
  r.ax = 0x4B00;
  r.dx = Near(program);
  r.ds = ds;
  r.bx = Near(&block);
  r.es = ds;
  Interrupt(0x21, r);
  if (r.carry) return 4;
  r = Registers{};
  r.ax = 0x4D00;
  Interrupt(0x21, r);
  return r.al();
}

}  // namespace quirn::real_pc
