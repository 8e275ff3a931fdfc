// LOADTEXT FILE.EXE [RUNS]: the viewer module's own start-up steps on DOS, timed: the tail of the
// self-viewing file FILE.EXE read (ReadModuleTail) and its text loaded and decoded (LoadText)
// RUNS times (default 8), by the BIOS tick count (54.9 ms), to standard output.
#include <cstdint>

#include "common/fixed_string.hpp"
#include "real_pc/dos_runtime.hpp"
#include "real_pc/far_memory.hpp"
#include "real_pc/real_machine.hpp"
#include "viewmod/module_loading.hpp"

namespace quirn::real_pc {

namespace {

Machine machine;
viewmod::ViewerState state;

uint32_t Ticks() { return FarRead32(0x40, 0x6C); }

// The command tail's words: the file name and the count.
uint16_t TailWord(uint16_t from, char* out, uint16_t size) {
  const uint16_t psp = PspSegment();
  const uint8_t length = FarRead8(psp, 0x80);
  uint16_t i = from;
  while (i < length && FarRead8(psp, static_cast<uint16_t>(0x81 + i)) == ' ') ++i;
  uint16_t n = 0;
  for (; i < length && n + 1 < size; ++i) {
    const uint8_t c = FarRead8(psp, static_cast<uint16_t>(0x81 + i));
    if (c == ' ' || c == '\r') break;
    out[n++] = static_cast<char>(c);
  }
  out[n] = 0;
  return i;
}

}  // namespace

int ProgramMain() {
  const uint16_t after_name = TailWord(0, machine.own_path, sizeof machine.own_path);
  char runs_text[8];
  TailWord(after_name, runs_text, sizeof runs_text);
  uint32_t runs = 0;
  for (const char* c = runs_text; *c >= '0' && *c <= '9'; ++c) runs = runs * 10 + static_cast<uint32_t>(*c - '0');
  if (runs == 0) runs = 8;

  if (machine.own_path[0] == 0 || !viewmod::ReadModuleTail(machine, state)) {
    WriteOut("LOADTEXT: no self-viewing file\r\n");
    return 1;
  }
  // From the start of a tick, so that the count is not short by most of one.
  const uint32_t first = Ticks();
  while (Ticks() == first) {
  }
  const uint32_t start = Ticks();
  for (uint32_t i = 0; i < runs; ++i) {
    if (!viewmod::LoadText(machine, state)) {
      WriteOut("LOADTEXT: the text cannot be loaded\r\n");
      return 1;
    }
    viewmod::ReleaseText(machine, state);
  }
  const uint32_t ticks = Ticks() - start;
  // 1 tick = 65536 / 1193182 s = 54.925 ms; in tenths of a millisecond per load.
  const uint32_t tenths = (ticks * 549254u / 1000u) / runs;
  FixedString<120> line("LOADTEXT: ");
  char digits[16];
  line += FormatDecimal(digits, state.file.TextSize);
  line += " bytes loaded and decoded ";
  line += FormatDecimal(digits, static_cast<int32_t>(runs));
  line += " times in ";
  line += FormatDecimal(digits, static_cast<int32_t>(ticks));
  line += " ticks: ";
  line += FormatDecimal(digits, static_cast<int32_t>(tenths / 10));
  line += '.';
  line += FormatDecimal(digits, static_cast<int32_t>(tenths % 10));
  line += " ms each\r\n";
  WriteOut(line.data(), static_cast<uint16_t>(line.size()));
  return 0;
}

}  // namespace quirn::real_pc
