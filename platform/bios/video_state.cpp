/*
 * Captures the state of the VGA and of the BIOS video fields into a flat buffer and plays it back.
 * Saving clears a 32-byte header, appends each chosen part at a running offset and notes that
 * offset in the header; restoring finds the parts through those offsets alone. Reading or writing
 * most VGA registers goes through an index, so each helper also has to put back the index and
 * flip-flop state it disturbs. The order of port accesses therefore matters throughout.
 */
#include "platform/bios/video_state.hpp"

#include <utility>

#include "platform/bios/bios_data_area.hpp"
#include "platform/bios/vga_ports.hpp"
#include "platform/hardware/vga/vga_crtc.hpp"

namespace quirn::bios {

namespace {

constexpr uint16_t kHeaderSize = 0x20;
// The last byte used is 38h, the pixel mask, so 57 of the 64 bytes hold data and the rest stay
// zero.
constexpr uint16_t kRegisterPartSize = 64;
constexpr uint16_t kDataPartSize = 64;
constexpr uint16_t kDacPartSize = 4 + 256 * 3;
constexpr uint16_t kRegisters = 0x01, kBiosData = 0x02, kDac = 0x04;

// The BIOS data area's video fields: two runs.
constexpr uint16_t kDataRun1 = 0x49, kDataRun1Length = 0x1E;
constexpr uint16_t kDataRun2 = 0x84, kDataRun2Length = 0x07;

constexpr uint8_t kSeqIndex = 0x00, kSeq = 0x01, kMisc = 0x06, kCrtcIndex = 0x07, kCrtc = 0x08;
constexpr uint8_t kAttrAddress = 0x21, kAttrFlipFlop = 0x22, kAttr = 0x23, kPixelMask = 0x38;
constexpr int kSequencerRegisters = 5, kAttributeRegisters = 0x15;

void SaveRegisters(VgaPorts& vga, Memory& mem, FarPtr at) {
  // The indexes and the flip-flop first, before the reads below move them.
  const uint8_t seq_index = vga.In(VgaPorts::kSequencer);
  const uint8_t crtc_index = vga.In(VgaPorts::kCrtc);
  const uint8_t flip_flop = vga.Crtc(VgaPorts::kAttrFlipFlopIndex);
  const uint8_t attr_address = vga.Crtc(VgaPorts::kAttrAddressIndex);
  mem.Write8(at + kSeqIndex, seq_index);
  for (uint8_t i = 0; i < kSequencerRegisters; ++i) mem.Write8(at + static_cast<uint16_t>(kSeq + i), vga.Sequencer(i));
  mem.Write8(at + kMisc, vga.In(VgaPorts::kMiscRead));
  mem.Write8(at + kCrtcIndex, crtc_index);
  for (uint8_t i = 0; i < VgaCrtc::kRegisters; ++i) mem.Write8(at + static_cast<uint16_t>(kCrtc + i), vga.Crtc(i));
  mem.Write8(at + kAttrAddress, attr_address);
  // Only bit 7 tells whether the next attribute write is data or an address.
  mem.Write8(at + kAttrFlipFlop, flip_flop & 0x80);
  for (uint8_t i = 0; i < kAttributeRegisters; ++i) mem.Write8(at + static_cast<uint16_t>(kAttr + i), vga.Attribute(i));
  mem.Write8(at + kPixelMask, vga.In(VgaPorts::kPixelMask));
  // Leave the VGA as it was found.
  vga.ResetFlipFlop();
  // After the reset this write is taken as an address and leaves the flip-flop in the data state,
  // so a second reset is needed only if the address state was saved.
  vga.Out(VgaPorts::kAttribute, attr_address);
  if (!(flip_flop & 0x80)) vga.ResetFlipFlop();
  vga.Out(VgaPorts::kSequencer, seq_index);
  vga.Out(VgaPorts::kCrtc, crtc_index);
}

void RestoreRegisters(VgaPorts& vga, const Memory& mem, FarPtr at) {
  vga.SetSequencer(0x00, 0x01);  // synchronous reset while the clock may change
  // Starts at 1 because register 00h must keep holding the reset until the clock selection in the
  // miscellaneous output is written; its saved value then ends the reset.
  for (uint8_t i = 1; i < kSequencerRegisters; ++i) vga.SetSequencer(i, mem.Read8(at + static_cast<uint16_t>(kSeq + i)));
  vga.Out(VgaPorts::kMiscWrite, mem.Read8(at + kMisc));
  vga.SetSequencer(0x00, mem.Read8(at + kSeq));
  // Bit 7 of this register locks CRTC 00h-07h. It is cleared before the loop, and the saved value,
  // lock bit included, goes in after the others.
  vga.SetCrtc(VgaCrtc::kVerticalRetraceEnd, 0x00);  // lift the write protection
  for (uint8_t i = 0; i < VgaCrtc::kRegisters; ++i)
    if (i != VgaCrtc::kVerticalRetraceEnd) vga.SetCrtc(i, mem.Read8(at + static_cast<uint16_t>(kCrtc + i)));
  vga.SetCrtc(VgaCrtc::kVerticalRetraceEnd, mem.Read8(at + static_cast<uint16_t>(kCrtc + VgaCrtc::kVerticalRetraceEnd)));
  for (uint8_t i = 0; i < kAttributeRegisters; ++i) vga.SetAttribute(i, mem.Read8(at + static_cast<uint16_t>(kAttr + i)));
  vga.Out(VgaPorts::kPixelMask, mem.Read8(at + kPixelMask));
  // The address goes back after the attribute values because its bit 5 turns the display on and
  // closes the palette to writes.
  vga.ResetFlipFlop();
  vga.Out(VgaPorts::kAttribute, mem.Read8(at + kAttrAddress));
  if (!(mem.Read8(at + kAttrFlipFlop) & 0x80)) vga.ResetFlipFlop();
  vga.Out(VgaPorts::kSequencer, mem.Read8(at + kSeqIndex));
  vga.Out(VgaPorts::kCrtc, mem.Read8(at + kCrtcIndex));
}

// `k` runs on across both runs, so they are packed: 0040:0084 is byte 0 of the second run but
// lands at 1Eh of the part.
void CopyData(Memory& mem, FarPtr part, bool save) {
  uint16_t k = 0;
  for (auto [start, length] : {std::pair{kDataRun1, kDataRun1Length}, std::pair{kDataRun2, kDataRun2Length}})
    for (uint16_t i = 0; i < length; ++i, ++k) {
      const FarPtr field = bda::At(static_cast<uint16_t>(start + i));
      if (save) mem.Write8(part + k, mem.Read8(field));
      else mem.Write8(field, mem.Read8(part + k));
    }
}

void SaveDac(VgaPorts& vga, Memory& mem, FarPtr at) {
  // Read before the index write below, which itself switches the DAC to reading.
  const uint8_t state = vga.In(VgaPorts::kDacReadIndex);
  const uint8_t write_index = vga.In(VgaPorts::kDacWriteIndex);
  mem.Write8(at, state);
  mem.Write8(at + 1, write_index);
  mem.Write16(at + 2, 0);
  vga.Out(VgaPorts::kDacReadIndex, 0);
  // The DAC steps to the next colour after three accesses, so one index write serves all 768
  // bytes.
  for (uint16_t i = 0; i < 256 * 3; ++i) mem.Write8(at + static_cast<uint16_t>(4 + i), vga.In(VgaPorts::kDacData));
  // The port chosen for the index also selects the mode, so this brings back both.
  vga.Out(state == 0x03 ? VgaPorts::kDacReadIndex : VgaPorts::kDacWriteIndex, write_index);
}

void RestoreDac(VgaPorts& vga, const Memory& mem, FarPtr at) {
  vga.Out(VgaPorts::kDacWriteIndex, 0);
  for (uint16_t i = 0; i < 256 * 3; ++i) vga.Out(VgaPorts::kDacData, mem.Read8(at + static_cast<uint16_t>(4 + i)));
  vga.Out(mem.Read8(at) == 0x03 ? VgaPorts::kDacReadIndex : VgaPorts::kDacWriteIndex, mem.Read8(at + 1));
}

}  // namespace

uint16_t VideoStateBlocks(uint16_t cx) {
  uint32_t size = kHeaderSize;
  if (cx & kRegisters) size += kRegisterPartSize;
  if (cx & kBiosData) size += kDataPartSize;
  if (cx & kDac) size += kDacPartSize;
  // Rounds up: all three parts need 32 + 64 + 64 + 772 = 932 bytes, giving 15 blocks; no parts
  // still need 1 for the header.
  return static_cast<uint16_t>((size + 63) / 64);
}

void SaveVideoState(VgaPorts& vga, Memory& mem, uint16_t cx, FarPtr buffer) {
  uint16_t next = kHeaderSize;
  // An offset left at zero is how a restore recognises a part that was not saved.
  for (uint16_t i = 0; i < kHeaderSize; ++i) mem.Write8(buffer + i, 0);
  if (cx & kRegisters) {
    mem.Write16(buffer, next);
    for (uint16_t i = 0; i < kRegisterPartSize; ++i) mem.Write8(buffer + static_cast<uint16_t>(next + i), 0);
    SaveRegisters(vga, mem, buffer + next);
    next += kRegisterPartSize;
  }
  if (cx & kBiosData) {
    mem.Write16(buffer + 2, next);
    for (uint16_t i = 0; i < kDataPartSize; ++i) mem.Write8(buffer + static_cast<uint16_t>(next + i), 0);
    CopyData(mem, buffer + next, true);
    next += kDataPartSize;
  }
  if (cx & kDac) {
    // The offset depends on what came before: with `cx` = 5 the DAC part starts at 20h + 40h =
    // 60h, with `cx` = 4 at 20h.
    mem.Write16(buffer + 4, next);
    SaveDac(vga, mem, buffer + next);
  }
}

void RestoreVideoState(VgaPorts& vga, Memory& mem, uint16_t cx, FarPtr buffer) {
  const uint16_t registers = mem.Read16(buffer), data = mem.Read16(buffer + 2), dac = mem.Read16(buffer + 4);
  if ((cx & kRegisters) && registers) RestoreRegisters(vga, mem, buffer + registers);
  if ((cx & kBiosData) && data) CopyData(mem, buffer + data, false);
  if ((cx & kDac) && dac) RestoreDac(vga, mem, buffer + dac);
}

}  // namespace quirn::bios
