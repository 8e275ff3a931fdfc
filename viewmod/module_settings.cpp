/*
 * Supplies the default settings and palette and packs them into the configuration block.
 * CarriedConfigBlock puts magic, palette and settings in the order in which LoadModuleConfig reads
 * them back, while BuiltInSettings takes the carried values and changes two.
 */
#include "viewmod/module_settings.hpp"

#include <cstring>

namespace quirn::viewmod {

ModuleSettings CarriedSettings() {
  // Zeroing first also settles the reserved bytes at the end, which get no value below but are
  // copied into the block.
  ModuleSettings s{};
  s.ScanLines = 0;
  s.VideoMode = 0;
  s.VideoColumns = 0;
  s.ScrFreq = 255;
  s.DelayCLI = 10500;
  s.UseMouse = 1;
  s.MouseCursor = 0;
  s.WrapEnabled = 1;
  s.WrapAtWords = 1;
  s.ScrollLock = 1;
  s.ShowBGr = 0;
  s.AutoStop = 1;
  s.ShowOfs = 0;
  s.PosRestoreMsg = 0;
  s.Sound = 1;
  s.NoCLI = 0;
  s.CallOldKbHandler = 0;
  s.MsSensX = 8;
  s.MsSensY = 8;
  s.MsDistA = 2;
  s.MsDistD = 5;
  s.MsHorizMode = 3;
  s.MsHorizBttn = 1;
  s.MsVertMode = 1;
  s.MsVertBttn = 0;
  s.MsEndBttn = 3;
  s.Speed = 4;
  // In sixteenths of a line: a page glide gains one whole line per frame in every frame.
  s.PageAccel = 16;
  s.AccelDiv = 10;
  s.ReaderSpeed = -25;
  s.TxtAttr = 0x1B;
  s.BGrAttr = 0x18;
  s.StatAttr = 0x2F;
  // The low digit, 5, picks the colour that pulses, so anything else drawn in foreground 5 pulses
  // along with the message.
  s.MsgAttr = 0x35;
  s.InpAttr = 0x7E;
  s.InpSelAttr = 0x1F;
  s.WinAttr = 0x78;
  s.RunAttr = 0x3C;
  s.MouseAttr = 0x58;
  s.PosBarAttr = 0x60;
  s.Reserved43 = 0x7E;
  s.Reserved44 = 0x78;
  s.MarkAttr = 0x18;
  s.DefChrTabIndex = -1;
  s.DefAttrTabIndex = -1;
  s.ReadBufSize = 0;
  s.ExitMode = 0;
  s.PosBarLen = 65535;
  s.WinSpeedDiv = 6;
  s.MsgDelay = 70;
  return s;
}

ModuleSettings BuiltInSettings() {
  ModuleSettings s = CarriedSettings();
  s.DelayCLI = 15500;
  s.ReadBufSize = 16384;
  return s;
}

PaletteTable CarriedPalette() {
  return PaletteTable{{{0, 0, 0},
                       {0, 10, 35},
                       {0, 42, 0},
                       {0, 42, 42},
                       {42, 0, 0},
                       {42, 0, 42},
                       {0, 20, 30},
                       {42, 42, 42},
                       {21, 21, 21},
                       {21, 21, 63},
                       {21, 63, 21},
                       {0, 63, 63},
                       {63, 21, 21},
                       {63, 21, 63},
                       {63, 63, 21},
                       {63, 63, 63}}};
}

std::array<uint8_t, kConfigBlockSize> CarriedConfigBlock() {
  std::array<uint8_t, kConfigBlockSize> block{};
  std::memcpy(block.data(), "QCF1", 4);
  const PaletteTable palette = CarriedPalette();
  // The parts join without gaps: 4 + 48 = 52 and 52 + 64 = 116. If the size of one changes, the
  // offsets and the block size must follow.
  std::memcpy(block.data() + kConfigPaletteOffset, palette.data(), sizeof palette);
  const ModuleSettings settings = CarriedSettings();
  std::memcpy(block.data() + kConfigSettingsOffset, &settings, sizeof settings);
  return block;
}

}  // namespace quirn::viewmod
