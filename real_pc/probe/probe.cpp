// Toolchain probe: a real-mode program that exercises what the viewer's back end stands on.
// It prints through DOS, takes the keyboard interrupt with its own routine (the scan codes go
// into a block from the DOS heap), reads the BIOS data area and writes the text buffer through
// far accesses, and at Esc writes what it saw to PROBE.OUT and ends with exit code 0.
#include <array>
#include <cstdint>

#include "real_pc/dos_file.hpp"
#include "real_pc/dos_heap.hpp"
#include "real_pc/dos_runtime.hpp"
#include "real_pc/far_memory.hpp"
#include "real_pc/interrupt_call.hpp"
#include "real_pc/ports.hpp"

namespace quirn::real_pc {

namespace {

struct ProbeState {
  uint16_t codes_segment = 0;
  volatile uint16_t count = 0;
  volatile bool esc = false;
  FarAddress old_keyboard = 0;
};

void KeyboardRoutine(void* context, Registers&) {
  auto& s = *static_cast<ProbeState*>(context);
  const uint8_t code = PortIn(0x60);
  PortOut(0x20, 0x20);
  if (s.count < 4096) {
    FarWrite8(s.codes_segment, s.count, code);
    s.count = static_cast<uint16_t>(s.count + 1);
  }
  if (code == 0x81) s.esc = true;
}

void RestoreKeyboard(void* context) {
  auto& s = *static_cast<ProbeState*>(context);
  SetVector(9, s.old_keyboard);
}

constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                       '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};

ProbeState state;

}  // namespace

int ProgramMain() {
  WriteOut("probe: started\r\n");
  state.codes_segment = AllocateParagraphs(256);
  if (state.codes_segment == 0) RunError(203);
  // Far memory across a whole 64 KB block of the heap, read back.
  const uint16_t big = AllocateParagraphs(4096);
  if (big == 0) RunError(203);
  for (uint32_t i = 0; i < 0x10000; i += 251) FarWrite8(big, static_cast<uint16_t>(i), static_cast<uint8_t>(i >> 8));
  bool far_ok = true;
  for (uint32_t i = 0; i < 0x10000; i += 251)
    if (FarRead8(big, static_cast<uint16_t>(i)) != static_cast<uint8_t>(i >> 8)) far_ok = false;
  FreeBlock(big);

  const uint32_t ticks = FarRead32(0x40, 0x6C);
  for (int i = 0; i < 5; ++i) FarWrite16(0xB800, static_cast<uint16_t>(i * 2), static_cast<uint16_t>(0x1E00 | "PROBE"[i]));

  state.old_keyboard = Vector(9);
  AddExitProc(RestoreKeyboard, &state);
  SetVector(9, InstallRoutine(RoutineSlot::kInterrupt0, KeyboardRoutine, &state));
  while (!state.esc) WaitForInterrupt();
  RestoreKeyboard(&state);

  char line[200];
  uint16_t n = 0;
  for (const char* t = far_ok ? "far ok\r\n" : "far BAD\r\n"; *t; ++t) line[n++] = *t;
  line[n++] = FarRead32(0x40, 0x6C) != ticks ? 't' : '-';
  line[n++] = ' ';
  for (uint16_t i = 0; i < state.count && n < 190; ++i) {
    const uint8_t c = FarRead8(state.codes_segment, i);
    line[n++] = kHex[c >> 4];
    line[n++] = kHex[c & 15];
    line[n++] = ' ';
  }
  line[n++] = '\r';
  line[n++] = '\n';
  const FileResult f = CreateFile("PROBE.OUT");
  if (!f.ok()) RunError(static_cast<uint8_t>(f.error));
  WriteFile(f.value, DataSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(line)), n);
  CloseFile(f.value);
  return 0;
}

}  // namespace quirn::real_pc
