#pragma once
// The configuration block of a self-viewing executable (and of the viewer module itself): the
// file ends in a "QOVS" overlay-information block with its file-information record, and its
// table area is a "QCF1" block: a palette and the subset of the configuration record that the
// module knows, in the record's order and widths.
#include <array>
#include <cstdint>
#include <span>

#include "cfgcomp/config_record.hpp"
#include "viewmod/module_settings.hpp"

namespace quirn::cfgcomp {

using ModuleConfigBlock = std::array<uint8_t, viewmod::kConfigBlockSize>;

// The block with the record's palette and settings written over `block`; the bytes without a
// key in the record (MarkAttr, the reserved ones) stay as they were.
ModuleConfigBlock CompileModuleConfig(std::span<const uint8_t, rec::kSize> record, const ModuleConfigBlock& block);

}  // namespace quirn::cfgcomp
