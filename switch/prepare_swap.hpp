#pragma once
// Swap storage: the survey of the switcher's memory blocks and the medium (EMS, XMS or a file)
// claimed and released. The image is written by write_swap_image.hpp, read back resident
// (resident_code.hpp).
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
// Frees the EMS or XMS memory, or closes and deletes the swap file.
void ReleaseStorage(Switcher& s);

// Whether the block at `mcb` is another block of the switcher, as the survey counts them.
bool IsOtherBlock(const Switcher& s, uint16_t mcb);

}  // namespace quirn::switcher
