// Self-viewing executables keep their settings in the module's own "QCF1" block, not in a
// full viewer's record: they get the subset of the record that the block holds, and their
// table area (the block) keeps its place and size, so the text behind it stays as it is.
#include <cstring>

#include "cfgcomp/module_config.hpp"
#include "cfgcomp/patch_executable.hpp"
#include "cfgcomp/quirncfg.hpp"
#include "common/overlay_block.hpp"
#include "platform/machine.hpp"
#include "platform/runtime/binary_file.hpp"

namespace quirn::cfgcomp {

namespace {
constexpr uint8_t kReadOnly = 0;
constexpr uint8_t kReadWrite = 2;
constexpr char kModuleConfigMagic[] = "QCF1";
static_assert(viewmod::kConfigBlockSize == 116);
}  // namespace

std::optional<std::array<uint8_t, 116>> ReadModuleConfigBlock(Machine& m, const ShortString& name,
                                                               const OverlayInfo& info) {
  if (info.HasTables) return std::nullopt;
  const uint64_t tail_end = uint64_t{info.ImageEnd} + kOverlayBlockSize + kFileInformationSize;
  if (info.TableStart < tail_end || info.TableSize == 0 ||
      uint64_t{info.TableStart} + viewmod::kConfigBlockSize > info.FileSize)
    return std::nullopt;
  Runtime& rt = m.runtime;
  BinaryFile file(m);
  file.Assign(name.Str());
  file.Reset(kReadOnly);
  file.Seek(info.TableStart);
  ModuleConfigBlock block{};
  file.BlockRead(block.data(), static_cast<uint32_t>(block.size()));
  file.Close();
  if (rt.IOResult() != 0 || std::memcmp(block.data(), kModuleConfigMagic, 4) != 0) return std::nullopt;
  return block;
}

int32_t PatchModuleConfig(QuirnCfg& cfg, const ShortString& name, const OverlayInfo& info,
                          const std::array<uint8_t, 116>& block) {
  Runtime& rt = cfg.m.runtime;
  const ModuleConfigBlock compiled = CompileModuleConfig(cfg.config.record.Bytes(), block);
  BinaryFile file(cfg.m);
  file.Assign(name.Str());
  file.Reset(kReadWrite);
  if (const int32_t sum = rt.IOResult()) return sum;
  file.Seek(info.TableStart);
  file.BlockWrite(compiled.data(), static_cast<uint32_t>(compiled.size()));
  file.Close();
  return rt.IOResult();
}

}  // namespace quirn::cfgcomp
