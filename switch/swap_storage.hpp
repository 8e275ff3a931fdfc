#pragma once
// Swap storage: the survey of the switcher's memory blocks, the medium (EMS, XMS or a file),
// and the writers of the swap image. The readers run resident (resident_code.hpp).
#include <cstdint>

#include "common/short_string.hpp"

namespace quirn::switcher {

struct Switcher;

enum SwapFlags : uint16_t {
  kUseEms = 0x0001,
  kUseXms = 0x0002,
  kUseFile = 0x0004,
  kCreateUnique = 0x0080,
  kNoExtendRemote = 0x0200,
  kKeepEnvironment = 0x4000,
};

// The first of TMP, TEMP, ".\" and "\" that is a writable directory, as a full path ending
// in "\"; false when none is.
bool FindTempDirectory(Switcher& s, ShortString& path);
// The first name of the series $$AAAAAA.AAA, $$AAAAAA.AAB, ... in `dir` that does not open;
// empty when the series runs out before the name's own characters.
ShortString Dos2SwapFileName(Switcher& s, const ShortString& dir);

// 1, 2 or 4 (the medium claimed), -1 when none could be, -2 when the layout check fails.
int PrepareSwap(Switcher& s, const ShortString& swap_name, uint16_t flags);
// The paragraph of the resident code lies behind the resident area.
bool LayoutCheckPasses(Switcher& s);
// Writes the swap image; 0, or 0501h/0502h with the storage released.
uint16_t WriteSwapImage(Switcher& s);
// Frees the EMS or XMS memory, or closes and deletes the swap file.
void ReleaseStorage(Switcher& s);

struct BlockDescriptor;
// Describes the switcher's own block: its saved part behind the resident area.
void SetOwnDescriptor(Switcher& s, BlockDescriptor d);

// Whether the block at `mcb` is another block of the switcher, as the survey counts them.
bool IsOtherBlock(const Switcher& s, uint16_t mcb);

}  // namespace quirn::switcher
