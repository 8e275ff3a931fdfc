#pragma once
// Writing the compiled configuration into one viewer executable.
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

// Configures one executable and prints its line. SkipDefault passes over the executable in the
// program's own directory, which the driver configures last anyway.
void PatchExecutable(QuirnCfg& cfg, const ShortString& name, bool skip_default);

}  // namespace quirn::cfgcomp
