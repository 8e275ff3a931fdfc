#include "viewmod/shut_down.hpp"

#include "viewmod/keyboard_handler.hpp"
#include "viewmod/module_loading.hpp"
#include "viewmod/mouse.hpp"
#include "viewmod/pc.hpp"
#include "viewmod/scroll_registers.hpp"
#include "viewmod/service_calls.hpp"
#include "viewmod/text_display.hpp"

namespace quirn::viewmod {

namespace {
constexpr uint16_t kTextBufferCells = 0x4000;  // the 32 KB of the colour text buffer
constexpr uint16_t kBlankCell = 0x0720;
}  // namespace

void ShutDown(Machine& m, ViewerState& s) {
  SpeakerOff(m);
  RemoveMouse(m, s);
  RemoveKeyboardHandler(m, s);
  // The program ends anyway; the block goes back so that the heap is whole for whoever runs on.
  ReleaseText(m, s);

  for (uint16_t i = 0; i < kTextBufferCells; ++i)
    pc::Write16(m, FarPtr{kTextSegment, static_cast<uint16_t>(2u * i)}, kBlankCell);
  SetStartAddress(m, 0);
  SetPresetRowScan(m, 0);
  SetLineCompare(m, kLineCompareOff);
  SetCursorShape(m, 6, 7);
  Registers r;
  r.ax = 0x1C02;
  r.cx = 0x00FF;
  r.es = s.video_state_segment;
  r.bx = 0;
  pc::Interrupt(m, 0x10, r);
  r = Registers{};
  r.ax = 0x0200;
  r.bx = 0;
  r.dx = 0;
  pc::Interrupt(m, 0x10, r);

  if (s.ending.emergency) pc::WriteLn(m, "QUIRN: Emergency exit!");
  if (pc::ErrorCode(m) != 0) pc::WriteLn(m, "QUIRN: Fatal Runtime-Error occured!");
  if (s.ending.normal_end) EmptyKeyboardBuffer(m);
}

}  // namespace quirn::viewmod
