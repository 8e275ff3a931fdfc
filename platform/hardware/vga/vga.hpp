#pragma once
// The VGA as the programs see it through its ports. The parts own their registers; this device
// claims the ports and routes each access to its part.
//
//   3C0h write  attribute controller address/data (flip-flop); read: the address
//   3C1h read   attribute data
//   3C2h write  miscellaneous output      3CCh read  miscellaneous output
//   3C4h/3C5h   sequencer index/data
//   3C6h r/w    DAC pixel mask
//   3C7h write  DAC read index (read: 00h after a write index was set, 03h after a read index)
//   3C8h write  DAC write index (read: the index)    3C9h r/w   DAC data
//   3D4h/3D5h   CRTC index/data; index 24h reads the attribute flip-flop, 26h its address
//   3DAh read   input status 1 (reading it resets the attribute flip-flop)
#include <cstdint>

#include "platform/hardware/vga/glyphs.hpp"
#include "platform/hardware/vga/vga_attribute.hpp"
#include "platform/hardware/vga/vga_crtc.hpp"
#include "platform/hardware/vga/vga_dac.hpp"
#include "platform/hardware/vga/vga_input_status.hpp"
#include "platform/hardware/vga/vga_misc_output.hpp"
#include "platform/hardware/vga/vga_sequencer.hpp"

namespace quirn {

class Clock;
class PortBus;

class Vga {
 public:
  // A machine without a VGA leaves the ports unclaimed (`attached` false).
  Vga(PortBus& ports, Clock& clock, bool attached = true);

  bool attached() const { return attached_; }

  VgaAttributeController& attribute() { return attribute_; }
  VgaDac& dac() { return dac_; }
  VgaCrtc& crtc() { return crtc_; }
  VgaSequencer& sequencer() { return sequencer_; }
  MiscOutput& misc() { return misc_; }
  const VgaAttributeController& attribute() const { return attribute_; }
  const VgaDac& dac() const { return dac_; }
  const VgaCrtc& crtc() const { return crtc_; }
  const VgaSequencer& sequencer() const { return sequencer_; }
  const MiscOutput& misc() const { return misc_; }

  // The height of the glyph set in the character generator (plane 2). Only a font load changes
  // it: the maximum scan line decides how many rows of each glyph slot show, not which glyphs.
  int font_height() const { return font_height_; }
  void LoadFont(int height) { font_height_ = height; }
  // The glyphs a font load puts into the character generator; without a ROM the glyphs are
  // blank.
  void SetFontRom(const FontRom& rom) { font_rom_ = rom; }
  const GlyphSet* glyphs() const { return font_rom_.For(font_height_); }

  // The frame timing the registers set up now.
  ScanTiming Timing() const;
  // The number of the frame being scanned out now (drives the blink counters).
  uint64_t FrameNumber() const;

 private:
  Clock& clock_;
  bool attached_;
  VgaAttributeController attribute_;
  VgaDac dac_;
  VgaCrtc crtc_;
  VgaSequencer sequencer_;
  MiscOutput misc_;
  VgaInputStatus input_status_;
  int font_height_ = 16;  // mode 3's
  FontRom font_rom_;
};

}  // namespace quirn
