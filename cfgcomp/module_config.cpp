/*
 * Carries the configuration record over into the smaller block that the viewer module reads. A
 * table of offset and width triples drives the work, so CompileModuleConfig needs no code per
 * setting, and a new shared key needs only its line in the table.
 */
#include "cfgcomp/module_config.hpp"

#include <cstddef>
#include <cstring>

namespace quirn::cfgcomp {

namespace {

using viewmod::ModuleSettings;

// A setting of the module's block and the record field it comes from.
struct SharedField {
  size_t settings_offset;
  size_t record_offset;
  size_t width;
};

// Pastes k in front of the key to find the record's offset, so a setting must have the same name
// on both sides. The width is taken from ModuleSettings alone; a record field of another width
// would be copied short or together with its neighbour.
#define QUIRN_SHARED(key) \
  SharedField { offsetof(ModuleSettings, key), rec::k##key, sizeof(ModuleSettings::key) }

constexpr SharedField kSharedFields[] = {
    QUIRN_SHARED(ScanLines),     QUIRN_SHARED(VideoMode),     QUIRN_SHARED(VideoColumns),
    QUIRN_SHARED(ScrFreq),       QUIRN_SHARED(DelayCLI),      QUIRN_SHARED(UseMouse),
    QUIRN_SHARED(MouseCursor),   QUIRN_SHARED(WrapEnabled),   QUIRN_SHARED(WrapAtWords),
    QUIRN_SHARED(ScrollLock),    QUIRN_SHARED(ShowBGr),       QUIRN_SHARED(AutoStop),
    QUIRN_SHARED(ShowOfs),       QUIRN_SHARED(PosRestoreMsg), QUIRN_SHARED(Sound),
    QUIRN_SHARED(NoCLI),         QUIRN_SHARED(CallOldKbHandler), QUIRN_SHARED(MsSensX),
    QUIRN_SHARED(MsSensY),       QUIRN_SHARED(MsDistA),       QUIRN_SHARED(MsDistD),
    QUIRN_SHARED(MsHorizMode),   QUIRN_SHARED(MsHorizBttn),   QUIRN_SHARED(MsVertMode),
    QUIRN_SHARED(MsVertBttn),    QUIRN_SHARED(MsEndBttn),     QUIRN_SHARED(Speed),
    QUIRN_SHARED(PageAccel),     QUIRN_SHARED(AccelDiv),      QUIRN_SHARED(ReaderSpeed),
    QUIRN_SHARED(TxtAttr),       QUIRN_SHARED(BGrAttr),       QUIRN_SHARED(StatAttr),
    QUIRN_SHARED(MsgAttr),       QUIRN_SHARED(InpAttr),       QUIRN_SHARED(InpSelAttr),
    QUIRN_SHARED(WinAttr),       QUIRN_SHARED(RunAttr),       QUIRN_SHARED(MouseAttr),
    QUIRN_SHARED(PosBarAttr),    QUIRN_SHARED(DefChrTabIndex), QUIRN_SHARED(DefAttrTabIndex),
    QUIRN_SHARED(ReadBufSize),   QUIRN_SHARED(ExitMode),      QUIRN_SHARED(PosBarLen),
    QUIRN_SHARED(WinSpeedDiv),   QUIRN_SHARED(MsgDelay),
};

#undef QUIRN_SHARED

constexpr size_t kPaletteBytes = 48;

}  // namespace

// Starts from a copy of the given block, so whatever neither the palette nor the table covers
// passes through unchanged. The caller's block is not touched.
ModuleConfigBlock CompileModuleConfig(std::span<const uint8_t, rec::kSize> record, const ModuleConfigBlock& block) {
  ModuleConfigBlock out = block;
  std::memcpy(out.data() + viewmod::kConfigPaletteOffset, record.data() + rec::kPalette, kPaletteBytes);
  for (const SharedField& f : kSharedFields)
    std::memcpy(out.data() + viewmod::kConfigSettingsOffset + f.settings_offset, record.data() + f.record_offset,
                f.width);
  return out;
}

}  // namespace quirn::cfgcomp
