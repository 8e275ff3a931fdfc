// SCRSTATE STATE.TXT CELLS.TXT [/KEY]: test tool run in DOSBox before and after a program, to see
// what the program left behind. STATE.TXT gets the keyboard interrupt's vector, the BIOS video
// mode and the CRTC's start address, preset row scan, line compare and cursor shape; CELLS.TXT
// the screen in the `cells` format. With /KEY it then creates KEY.RDY and waits for a key
// through the BIOS (INT 16h), whose scan code and character it adds to STATE.TXT.
#include <cstdint>

#include "real_pc/cells_snapshot.hpp"
#include "real_pc/dos_file.hpp"
#include "real_pc/dos_runtime.hpp"
#include "real_pc/far_memory.hpp"
#include "real_pc/interrupt_call.hpp"
#include "real_pc/ports.hpp"
#include "tests/dos/tools/command_tail.hpp"

namespace quirn::real_pc {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

class Text {
 public:
  void Add(const char* s) {
    while (*s) bytes_[n_++] = *s++;
  }
  void Hex(uint32_t v, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) bytes_[n_++] = kHex[(v >> shift) & 15];
  }
  void Line(const char* name, uint32_t v, int digits) {
    Add(name);
    Add(" ");
    Hex(v, digits);
    Add("\r\n");
  }
  const char* data() const { return bytes_; }
  uint16_t size() const { return n_; }

 private:
  char bytes_[400] = {};
  uint16_t n_ = 0;
};

uint8_t Crtc(uint8_t index) {
  PortOut(0x3D4, index);
  return PortIn(0x3D5);
}

bool WriteWhole(const char* name, const Text& t) {
  const FileResult f = CreateFile(name);
  if (!f.ok()) return false;
  const FileResult w = WriteFile(f.value, DataSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(t.data())), t.size());
  return CloseFile(f.value).ok() && w.ok() && w.value == t.size();
}

}  // namespace

int ProgramMain() {
  char state_name[80], cells_name[80], option[8];
  if (!dostest::TailWord(0, state_name, sizeof state_name) || !dostest::TailWord(1, cells_name, sizeof cells_name)) {
    WriteOut("usage: SCRSTATE STATE.TXT CELLS.TXT [/KEY]\r\n");
    return 2;
  }
  const bool wait_key = dostest::TailWord(2, option, sizeof option) && option[1] == 'K';
  Text t;
  const uint32_t vector9 = Vector(9);
  t.Add("vector9 ");
  t.Hex(vector9 >> 16, 4);
  t.Add(":");
  t.Hex(vector9 & 0xFFFF, 4);
  t.Add("\r\n");
  t.Line("mode", FarRead8(0x40, 0x49), 2);
  t.Line("start", static_cast<uint32_t>(Crtc(0x0C) << 8 | Crtc(0x0D)), 4);
  t.Line("preset", Crtc(0x08), 2);
  const uint8_t overflow = Crtc(0x07), max_scan = Crtc(0x09);
  t.Line("linecompare", static_cast<uint32_t>(Crtc(0x18) | (overflow & 0x10) << 4 | (max_scan & 0x40) << 3), 3);
  t.Line("cursor", static_cast<uint32_t>(Crtc(0x0A) << 8 | Crtc(0x0B)), 4);
  if (!WriteCellsSnapshot(cells_name)) return 1;
  if (wait_key) {
    const FileResult ready = CreateFile("KEY.RDY");
    if (ready.ok()) CloseFile(ready.value);
    Registers r;
    r.ax = 0x0000;
    Interrupt(0x16, r);
    t.Line("key", r.ax, 4);
  }
  return WriteWhole(state_name, t) ? 0 : 1;
}

}  // namespace quirn::real_pc
