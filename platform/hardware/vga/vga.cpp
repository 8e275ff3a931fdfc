/*
 * Routes port accesses to the parts that own the registers, and derives the frame timing from the
 * CRTC and miscellaneous output registers. Nothing of the timing is cached: a register write shows
 * in the next status read or frame number. The handlers capture `this`, so the object must stay in
 * place while the bus can call them.
 */
#include "platform/hardware/vga/vga.hpp"

#include "platform/clock.hpp"
#include "platform/ports.hpp"

namespace quirn {

Vga::Vga(PortBus& ports, Clock& clock, bool attached) : clock_(clock), attached_(attached), input_status_(clock) {
  if (!attached) return;
  ports.OnWrite(0x3C0, [this](uint8_t v) { attribute_.WritePort(v); });
  ports.OnRead(0x3C0, [this] { return attribute_.ReadAddress(); });
  ports.OnRead(0x3C1, [this] { return attribute_.ReadData(); });
  ports.OnWrite(0x3C2, [this](uint8_t v) { misc_.value = v; });
  ports.OnRead(0x3CC, [this] { return misc_.value; });
  ports.OnWrite(0x3C4, [this](uint8_t v) { sequencer_.WriteIndex(v); });
  ports.OnRead(0x3C4, [this] { return sequencer_.ReadIndex(); });
  ports.OnWrite(0x3C5, [this](uint8_t v) { sequencer_.WriteData(v); });
  ports.OnRead(0x3C5, [this] { return sequencer_.ReadData(); });
  ports.OnWrite(0x3C6, [this](uint8_t v) { dac_.SetPixelMask(v); });
  ports.OnRead(0x3C6, [this] { return dac_.PixelMask(); });
  ports.OnWrite(0x3C7, [this](uint8_t v) { dac_.SetReadIndex(v); });
  ports.OnRead(0x3C7, [this] { return dac_.State(); });
  ports.OnWrite(0x3C8, [this](uint8_t v) { dac_.SetWriteIndex(v); });
  ports.OnRead(0x3C8, [this] { return dac_.WriteIndex(); });
  ports.OnRead(0x3C9, [this] { return dac_.ReadData(); });
  ports.OnWrite(0x3C9, [this](uint8_t v) { dac_.WriteData(v); });
  ports.OnWrite(0x3D4, [this](uint8_t v) { crtc_.WriteIndex(v); });
  ports.OnRead(0x3D4, [this] { return crtc_.ReadIndex(); });
  ports.OnWrite(0x3D5, [this](uint8_t v) { crtc_.WriteData(v); });
  // Beyond the CRTC's own registers, index 24h reads the attribute flip-flop (bit 7: data
  // state) and 26h the attribute address, so that a state save can put them back.
  ports.OnRead(0x3D5, [this]() -> uint8_t {
    // Both indices lie past the CRTC's 25 registers, where its own ReadData gives 0, so they are
    // tested first.
    if (crtc_.ReadIndex() == 0x24) return attribute_.InDataState() ? 0x80 : 0x00;
    if (crtc_.ReadIndex() == 0x26) return attribute_.ReadAddress();
    return crtc_.ReadData();
  });
  ports.OnRead(0x3DA, [this] {
    attribute_.ResetFlipFlop();
    return input_status_.Read(Timing()).value;
  });
}

ScanTiming Vga::Timing() const {
  ScanTiming t;
  t.refresh_hz = misc_.refresh_hz();
  // The chip holds the total less 2 and the last shown line: mode 3 gives 447 + 2 = 449 and 399 +
  // 1 = 400.
  t.lines_per_frame = crtc_.VerticalTotal() + 2;
  t.display_lines = crtc_.VerticalDisplayEnd() + 1;
  t.retrace_start = crtc_.VerticalRetraceStart();
  // The pulse ends when the low 4 bits of the line count match the end value.
  const int lines = (crtc_.vertical_retrace_end().end_low_bits() - t.retrace_start) & 0x0F;
  // Equal low bits match again only after a full turn of 16 lines. Mode 3 starts at 412 (low bits
  // 12) and ends at 14, so 2 lines.
  t.retrace_lines = lines == 0 ? 16 : lines;
  // The register holds the cell total less 5: in mode 3, 95 + 5 = 100 cells, 80 of them shown,
  // gives 0.8.
  const int total_cells = crtc_.Register(VgaCrtc::kHorizontalTotal) + 5;
  t.display_fraction = static_cast<double>(crtc_.Columns()) / total_cells;
  if (t.display_fraction > 1.0) t.display_fraction = 1.0;
  return t;
}

uint64_t Vga::FrameNumber() const { return Timing().FrameAt(clock_.NowMicros()); }

}  // namespace quirn
