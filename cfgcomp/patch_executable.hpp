#pragma once
// Writing the compiled configuration into one viewer executable.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/short_string.hpp"

namespace quirn {
class BinaryFile;
class Machine;
}  // namespace quirn

namespace quirn::cfgcomp {

struct QuirnCfg;

struct OverlayInfo {
  uint32_t ImageEnd = 0;
  bool HasTables = false;  // "QOVR"
  uint32_t TableStart = 0;
  uint16_t TableSize = 0;
  uint32_t FileSize = 0;
};

// True when the file can be opened for reading and the name is not empty.
bool FileExists(Machine& m, const ShortString& name);

// The name itself, then each directory of the ";"-separated list followed by the name; the first
// that exists and is neither a directory nor a volume label, as formed, or an empty name.
ShortString FileSearch(Machine& m, const ShortString& name, std::string_view dir_list);

// Reads the executable's header and overlay-information block. A "QOVR" block is refused when
// its table area could not be rewritten without harm: inside the image or the block itself, or
// beyond the end of the file.
std::optional<OverlayInfo> ReadOverlayInfo(Machine& m, const ShortString& name);

// The file offset of the configuration block, searched for in the last 64 KB of the file;
// prints its own message when it is not found.
std::optional<uint32_t> FindConfigBlock(Machine& m, BinaryFile& file, const ShortString& name);

// The "QCF1" block of a self-viewing executable or of the viewer module: a "QOVS" file whose
// table area, behind the overlay information and the file-information record, starts with that
// magic. Nothing when the file is not of that kind (or cannot be read).
std::optional<std::array<uint8_t, 116>> ReadModuleConfigBlock(Machine& m, const ShortString& name,
                                                               const OverlayInfo& info);

// Writes the compiled palette and settings into that block; the sum of the I/O results.
int32_t PatchModuleConfig(QuirnCfg& cfg, const ShortString& name, const OverlayInfo& info,
                          const std::array<uint8_t, 116>& block);

// Configures one executable and prints its line. SkipDefault passes over the executable in the
// program's own directory, which the driver configures last anyway.
void PatchExecutable(QuirnCfg& cfg, const ShortString& name, bool skip_default);

}  // namespace quirn::cfgcomp
