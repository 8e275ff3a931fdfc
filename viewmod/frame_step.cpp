/*
 * Paces the viewer to the display and writes the registers whose values changed since the last
 * frame. Requests wait in ViewerState as flags such as preset_changed and height_moved, which
 * RunFrame carries out once and clears. Only the preset row scan is tied to the retrace itself;
 * colour and line compare follow once interrupts are allowed again.
 */
#include "viewmod/frame_step.hpp"

#include "viewmod/message_window.hpp"
#include "viewmod/pc.hpp"
#include "viewmod/scroll_registers.hpp"
#include "viewmod/service_calls.hpp"

namespace quirn::viewmod {

namespace {
constexpr uint16_t kInputStatus1 = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;
}  // namespace

void WaitForRetrace(Machine& m) {
  // Sits out a retrace already under way, which would leave the caller only its remainder for
  // register writes.
  while (pc::In(m, kInputStatus1) & kVerticalRetrace) {
  }
  while (!(pc::In(m, kInputStatus1) & kVerticalRetrace)) {
  }
}

void RunFrame(Machine& m, ViewerState& s, bool key_closes) {
  MessageFrameStep(s, key_closes);

  // The channel counts down; the difference is taken modulo its 16 bits.
  while (static_cast<uint16_t>(s.motion.pit_at_retrace - ReadPitCount(m)) < s.settings.DelayCLI) pc::Idle(m);

  const uint16_t start = static_cast<uint16_t>(s.layout.start_row * s.layout.columns);
  if (start != s.layout.written_start_address) {
    SetStartAddress(m, start);
    s.layout.written_start_address = start;
  }
  const bool preset = s.layout.preset_changed;
  // Only for the short wait in which the new preset row scan must land in the retrace.
  const bool cli = preset && !s.settings.NoCLI;
  if (cli) pc::Cli(m);
  WaitForRetrace(m);
  if (preset) {
    SetPresetRowScan(m, static_cast<uint8_t>(s.layout.pixel_offset));
    s.layout.preset_changed = false;
  }
  // Base of the next frame's DelayCLI wait, so time spent in the main loop counts towards it.
  s.motion.pit_at_retrace = ReadPitCount(m);
  if (cli) pc::Sti(m);
  if (s.motion.frame_counter < 0xFFFF) ++s.motion.frame_counter;

  MessageState& msg = s.msg;
  if (msg.pulse) {
    // Only the high byte goes to the DAC: 0x2A80 gives 42.
    WriteDacEntry(m, msg.pulse_dac, static_cast<uint8_t>(msg.value[0] / 256), static_cast<uint8_t>(msg.value[1] / 256),
                  static_cast<uint8_t>(msg.value[2] / 256));
  } else if (msg.restore_colour) {
    WriteDacEntry(m, msg.pulse_dac, msg.saved_colour.red, msg.saved_colour.green, msg.saved_colour.blue);
    msg.restore_colour = false;
  }
  if (msg.height_moved) {
    SetLineCompare(m, LineCompareValue(s));
    msg.height_moved = false;
  }
}

}  // namespace quirn::viewmod
