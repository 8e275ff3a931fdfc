#pragma once
// The viewer module's configuration block, 116 bytes at TableStart of its own file:
//
//   0   4  magic "QCF1"
//   4  48  PaletteTable: 16 x red, green, blue (0..63)
//  52  64  ModuleSettings (below)
//
// ModuleSettings keeps the full viewer's configuration record's order and widths for the
// settings it shares with it; the unused ones are carried so that the layout stays.
#include <array>
#include <bit>
#include <cstdint>

#include "common/vga_palette.hpp"

namespace quirn::viewmod {

static_assert(std::endian::native == std::endian::little, "the block is read straight into the struct");

struct [[gnu::packed]] ModuleSettings {
  uint16_t ScanLines;       //  0
  uint16_t VideoMode;       //  2
  uint8_t VideoColumns;     //  4
  uint8_t ScrFreq;          //  5
  uint16_t DelayCLI;        //  6 PIT counts between a retrace and the next retrace wait
  uint8_t UseMouse;         //  8
  uint8_t MouseCursor;      //  9
  uint8_t WrapEnabled;      // 10
  uint8_t WrapAtWords;      // 11
  uint8_t ScrollLock;       // 12
  uint8_t ShowBGr;          // 13
  uint8_t AutoStop;         // 14
  uint8_t ShowOfs;          // 15
  uint8_t PosRestoreMsg;    // 16
  uint8_t Sound;            // 17
  uint8_t NoCLI;            // 18
  uint8_t CallOldKbHandler; // 19
  uint8_t MsSensX;          // 20
  uint8_t MsSensY;          // 21
  uint8_t MsDistA;          // 22
  uint8_t MsDistD;          // 23
  uint8_t MsHorizMode;      // 24
  uint8_t MsHorizBttn;      // 25
  uint8_t MsVertMode;       // 26
  uint8_t MsVertBttn;       // 27
  uint8_t MsEndBttn;        // 28
  int8_t Speed;             // 29
  uint8_t PageAccel;        // 30
  uint8_t AccelDiv;         // 31
  int8_t ReaderSpeed;       // 32
  uint8_t TxtAttr;          // 33
  uint8_t BGrAttr;          // 34
  uint8_t StatAttr;         // 35
  uint8_t MsgAttr;          // 36
  uint8_t InpAttr;          // 37
  uint8_t InpSelAttr;       // 38
  uint8_t WinAttr;          // 39
  uint8_t RunAttr;          // 40
  uint8_t MouseAttr;        // 41
  uint8_t PosBarAttr;       // 42
  uint8_t Reserved43;       // 43
  uint8_t Reserved44;       // 44
  uint8_t MarkAttr;         // 45 rows below the end of the text
  int16_t DefChrTabIndex;   // 46
  int16_t DefAttrTabIndex;  // 48
  uint16_t ReadBufSize;     // 50
  uint8_t ExitMode;         // 52
  uint16_t PosBarLen;       // 53
  uint16_t WinSpeedDiv;     // 55
  uint16_t MsgDelay;        // 57
  uint8_t Reserved59[5];    // 59
};
static_assert(sizeof(ModuleSettings) == 64);

inline constexpr uint16_t kConfigBlockSize = 116;
inline constexpr uint16_t kConfigPaletteOffset = 4;
inline constexpr uint16_t kConfigSettingsOffset = 52;

// The values the module uses when its block cannot be read.
ModuleSettings BuiltInSettings();
// The values the module file carries in its block.
ModuleSettings CarriedSettings();
PaletteTable CarriedPalette();
// The whole block as the build writes it into the module file.
std::array<uint8_t, kConfigBlockSize> CarriedConfigBlock();

}  // namespace quirn::viewmod
