#pragma once
// A machine in text mode 3 on the virtual clock, and helpers that set VGA registers the way a
// program does and read a rendered frame back cell by cell.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/bios/rom_fonts.hpp"
#include "platform/hardware/vga/vga.hpp"
#include "platform/hardware/vga/vga_render.hpp"
#include "platform/machine.hpp"

namespace quirn::test {

// The 16 text colours after a mode set, as 8-bit RGB.
inline constexpr uint32_t kStandardColours[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct VgaMachine {
  StringOutputSink out;
  std::unique_ptr<Machine> m;

  explicit VgaMachine(Settings s = {}) {
    s.Set("CLOCK", "virtual");
    MachineOptions o;
    o.settings = s;
    o.console = &out;
    o.tty_path = "/dev/null";
    m = std::make_unique<Machine>(std::move(o));
  }

  void Crtc(uint8_t index, uint8_t value) { m->OutWord(0x3D4, static_cast<uint16_t>(value << 8 | index)); }
  void Attribute(uint8_t index, uint8_t value) {
    m->In(0x3DA);
    m->Out(0x3C0, index);
    m->Out(0x3C0, value);
    m->Out(0x3C0, 0x20);
  }
  void Sequencer(uint8_t index, uint8_t value) { m->OutWord(0x3C4, static_cast<uint16_t>(value << 8 | index)); }
  void Dac(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    m->Out(0x3C8, index);
    m->Out(0x3C9, r);
    m->Out(0x3C9, g);
    m->Out(0x3C9, b);
  }
  Registers Int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    EXPECT_TRUE(m->Interrupt(0x10, r));
    return r;
  }
  void SetCell(int address, uint8_t ch, uint8_t attr) {
    m->memory.Write8(FarPtr{0xB800, static_cast<uint16_t>(2 * address)}, ch);
    m->memory.Write8(FarPtr{0xB800, static_cast<uint16_t>(2 * address + 1)}, attr);
  }
  uint8_t Char(int address) const { return m->memory.Read8(FarPtr{0xB800, static_cast<uint16_t>(2 * (address & 0x3FFF))}); }
  uint8_t Attr(int address) const { return m->memory.Read8(FarPtr{0xB800, static_cast<uint16_t>(2 * (address & 0x3FFF) + 1)}); }

  // Every one of the 16384 cells gets a letter or digit and a colour pair from its address, so
  // that a line shows which cells and which glyph row it took.
  void FillPattern() {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#%&@";
    for (int a = 0; a < 0x4000; ++a) {
      const auto bg = static_cast<uint8_t>(a / 80 % 7 + 1);
      auto fg = static_cast<uint8_t>(a % 15 + 1);
      if (fg == bg) fg = 15;
      SetCell(a, static_cast<uint8_t>(kChars[a % 40]), static_cast<uint8_t>(bg << 4 | fg));
    }
  }

  host::Frame Render(uint64_t frame = 0) const {
    host::Frame f;
    RenderFrame(m->vga, m->memory, frame, f);
    return f;
  }
};

// The pixels one cell line must show: glyph row `scan` of the character at `address`, in its
// colours, the 9th dot in the background.
inline std::vector<uint32_t> CellLine(const VgaMachine& v, int address, int scan, int height, int dots,
                                      const uint32_t* colours = kStandardColours) {
  const auto& glyph = bios::RomFonts().For(height)->rows[v.Char(address)];
  const uint8_t attr = v.Attr(address);
  std::vector<uint32_t> px;
  for (int i = 0; i < dots; ++i) {
    const bool on = i < 8 && ((glyph[static_cast<size_t>(scan)] >> (7 - i)) & 1);
    px.push_back(colours[on ? attr & 0x0F : attr >> 4 & 0x07]);
  }
  return px;
}

inline std::vector<uint32_t> FramePixels(const host::Frame& f, int y, int x, int count) {
  const auto* p = f.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(f.width) + static_cast<size_t>(x);
  return std::vector<uint32_t>(p, p + count);
}

}  // namespace quirn::test
