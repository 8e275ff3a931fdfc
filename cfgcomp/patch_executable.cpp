/*
 * Writes the compiled configuration into an executable that is already built. PatchExecutable
 * locates the file, reads the overlay information behind its image, and then either hands a file
 * with a module block to PatchModuleConfig or runs a Patcher. The Patcher finds the configuration
 * block by its magic, makes its checks before it writes, and then fills a copy: the record first,
 * the table area next, the table size last. A sum of I/O results comes back, zero for success,
 * while nullopt means that a message has already been printed.
 */
#include "cfgcomp/patch_executable.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "cfgcomp/config_block_search.hpp"
#include "cfgcomp/quirncfg.hpp"
#include "common/overlay_block.hpp"
#include "common/string_helpers.hpp"
#include "platform/image_size.hpp"
#include "platform/machine.hpp"
#include "platform/runtime/binary_file.hpp"

namespace quirn::cfgcomp {

namespace {

constexpr uint32_t kMemoryReserve = 8192;
constexpr uint32_t kMaxSearchBuffer = 65520;
constexpr uint8_t kReadOnly = 0;
constexpr uint8_t kReadWrite = 2;
constexpr uint32_t kCopyBlock = 32768;

void Failed(Runtime& rt, std::string_view error) {
  rt.WriteLn("Failed!");
  rt.Write(error);
  rt.WriteLn("\x07");
}

}  // namespace

// Tests by opening for reading, so a file that exists but cannot be opened counts as missing. The
// one IOResult covers both Reset and Close.
bool FileExists(Machine& m, const ShortString& name) {
  if (name.Empty()) return false;
  Runtime& rt = m.runtime;
  BinaryFile file(m);
  file.Assign(name.Str());
  file.Reset(kReadOnly);
  file.Close();
  return rt.IOResult() == 0;
}

// Tries the name as given, then behind each directory of the semicolon-separated list in order;
// directories and volume labels do not count as hits. An empty result means not found.
ShortString FileSearch(Machine& m, const ShortString& name, std::string_view dir_list) {
  auto usable = [&m](const ShortString& candidate) {
    uint8_t attr = 0;
    return !candidate.Empty() && m.dos.GetAttributes(candidate.Str(), attr) == 0 &&
           (attr & (dos::kAttrDirectory | dos::kAttrVolume)) == 0;
  };
  if (usable(name)) return name;
  while (!dir_list.empty()) {
    const size_t semicolon = std::min(dir_list.find(';'), dir_list.size());
    ShortString candidate(dir_list.substr(0, semicolon));
    // The last entry has no semicolon behind it, so the step is capped at what is left of the
    // list.
    dir_list.remove_prefix(std::min(semicolon + 1, dir_list.size()));
    if (candidate.Empty()) continue;
    const char last = candidate.At(candidate.Length());
    // "C:\DOS" needs a backslash before the name, but "D:" must not get one: "D:NAME" looks in
    // that drive's current directory, "D:\NAME" in its root.
    if (last != ':' && last != '\\') candidate.Append('\\');
    candidate.Append(name.View());
    if (usable(candidate)) return candidate;
  }
  return {};
}

std::optional<OverlayInfo> ReadOverlayInfo(Machine& m, const ShortString& name) {
  Runtime& rt = m.runtime;
  BinaryFile file(m);
  file.Assign(name.Str());
  file.Reset(kReadOnly);
  uint32_t io_sum = rt.IOResult();
  // Takes the I/O result after each read and adds it to io_sum, so a failed read stops the parsing
  // and also voids the result at the end.
  auto read_at = [&](uint32_t offset, std::span<uint8_t> out) {
    file.Seek(offset);
    file.BlockRead(out.data(), static_cast<uint32_t>(out.size()));
    const uint16_t result = rt.IOResult();
    io_sum += result;
    return result == 0;
  };
  std::optional<OverlayInfo> info;
  const std::optional<ImageInfo> image = io_sum == 0 ? ExecutableImage(read_at) : std::nullopt;
  std::array<uint8_t, kOverlayBlockSize> bytes{};
  if (image && read_at(image->image_end, bytes)) {
    const OverlayBlock block = ParseOverlayBlock(bytes);
    if (block.HasTables() || block.IsViewerModule()) {
      const uint32_t file_size = file.FileSize();
      io_sum += rt.IOResult();
      info = OverlayInfo{image->image_end, block.HasTables(), block.TableStart, block.TableSize, file_size};
      // The table area is cut off and rewritten: it must lie behind the block and in the file.
      const uint64_t block_end = uint64_t{info->ImageEnd} + kOverlayBlockSize;
      // TableStart may equal the file size, which is an empty area at the very end. The sum in
      // block_end is made in 64 bits so that a large ImageEnd cannot wrap.
      if (info->HasTables && (info->TableStart < block_end || info->TableStart > file_size)) info.reset();
    }
  }
  file.Close();
  io_sum += rt.IOResult();
  if (io_sum != 0) info.reset();
  return info;
}

// Searches only the tail of the file, as much as the buffer holds, and returns the block's
// position in the file. It prints its own message when memory is short or the magic is not found.
std::optional<uint32_t> FindConfigBlock(Machine& m, BinaryFile& file, const ShortString& name) {
  Runtime& rt = m.runtime;
  Heap& heap = rt.heap();
  uint32_t avail = heap.MaxAvail();
  // The comparison keeps the unsigned subtraction from wrapping. With 20,000 bytes free in one
  // piece, 11,808 remain and the search runs; with 16,000 only 7,808 remain, which is below the
  // minimum.
  const uint32_t free_less_reserve = heap.MemAvail() > kMemoryReserve ? heap.MemAvail() - kMemoryReserve : 0;
  avail = std::min(avail, free_less_reserve);
  if (avail < kMemoryReserve) {
    rt.WriteLn("\n\r  ERROR: Not enough memory!\x07");
    return std::nullopt;
  }
  // The heap hands out blocks at any address, so the whole block is usable.
  const uint32_t size = std::min(avail, kMaxSearchBuffer);
  auto* buffer = static_cast<uint8_t*>(rt.GetMem(size));
  const uint32_t searched = size - 1;

  const uint32_t file_size = file.FileSize();
  rt.CheckIO();
  // A file of 100,000 bytes with a buffer of 65,520 is read from 34,480 on, so a hit at buffer
  // offset k lies at 34,480 + k in the file. A file that fits is read from 0.
  const uint32_t start = file_size > size ? file_size - size : 0;
  file.Seek(start);
  rt.CheckIO();
  uint32_t done = 0;
  file.BlockRead(buffer, searched, &done);
  rt.CheckIO();
  // Find runs over the whole searched span, so the part a short file leaves unread is cleared;
  // otherwise old heap contents could be taken for a block.
  std::memset(buffer + done, 0, searched - done);

  static const PatternScan kScan(std::string_view(rec::kMagic, rec::kMagicLength));
  const std::optional<uint32_t> k = kScan.Find(std::span<const uint8_t>(buffer, searched));
  rt.FreeMem(buffer, size);
  if (k) return start + *k;
  rt.Write("\n\r  ERROR: ");
  rt.Write(name);
  rt.WriteLn(" is invalid!\x07");
  return std::nullopt;
}

namespace {

// Steps 8 to 13 of a patch: opening for writing to closing. Returns the sum of the I/O results
// (and 1 for each table writer that failed); nullopt when it ended with its own message.
class Patcher {
 public:
  Patcher(QuirnCfg& cfg, const ShortString& name, const OverlayInfo& info)
      : cfg_(cfg), rt_(cfg.m.runtime), name_(name), info_(info), original_(cfg.m), file_(cfg.m) {}

  std::optional<int32_t> Run();

 private:
  int32_t Io() { return rt_.IOResult(); }
  // Low byte first whatever the host's byte order: 0x1234 is written as 34h, 12h.
  int32_t WriteWord(uint16_t w) {
    const uint8_t le[2] = {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)};
    file_.BlockWrite(le, 2);
    return Io();
  }
  int32_t WriteTableArea(uint32_t pos, uint32_t& table_size);
  int32_t CopyOriginal();

  QuirnCfg& cfg_;
  Runtime& rt_;
  const ShortString& name_;
  const OverlayInfo& info_;
  BinaryFile original_;
  // The patch is written into a copy that takes the executable's name (and keeps its mode) only
  // when it is complete: whatever fails or stops the run, the executable stays as it was.
  BinaryFile file_;
};

// Copies until a read delivers nothing: 70,000 bytes go as 32,768, 32,768 and 4,464, and the
// fourth read ends the loop. Passing &got lets the short last block be told from a full one.
int32_t Patcher::CopyOriginal() {
  std::vector<uint8_t> buffer(kCopyBlock);
  original_.Seek(0);
  if (const int32_t sum = Io()) return sum;
  for (;;) {
    uint32_t got = 0;
    original_.BlockRead(buffer.data(), kCopyBlock, &got);
    if (const int32_t sum = Io()) return sum;
    if (got == 0) return 0;
    file_.BlockWrite(buffer.data(), got);
    if (const int32_t sum = Io()) return sum;
  }
}

std::optional<int32_t> Patcher::Run() {
  // Opened for writing though only read: a file that may not be written is refused here, with
  // the DOS code, before anything is done.
  original_.Assign(name_.Str());
  original_.Reset(kReadWrite);
  if (const int32_t sum = Io()) return sum;

  const std::optional<uint32_t> pos = FindConfigBlock(cfg_.m, original_, name_);
  if (!pos) return std::nullopt;
  if (info_.HasTables && info_.TableStart < uint64_t{*pos} + rec::kSize) {
    // Cutting the file at TableStart would take the configuration block with it.
    Failed(rt_, "  ERROR: Not an EXE / no (valid) overlay-information found!");
    return std::nullopt;
  }
  // Two ranges overlap when each starts before the other ends. A record that ends exactly at
  // ImageEnd, or starts right behind the overlay block, passes.
  if (*pos < info_.ImageEnd + kOverlayBlockSize && info_.ImageEnd < uint64_t{*pos} + rec::kSize) {
    // A block that overlaps the overlay information would be damaged by the table size
    // written there afterwards, and the overlay information by the record.
    Failed(rt_, "  ERROR: Not an EXE / no (valid) overlay-information found!");
    return std::nullopt;
  }

  std::array<uint8_t, rec::kMagicLength> magic{};
  original_.Seek(*pos);
  original_.BlockRead(magic.data(), rec::kMagicLength);
  if (const int32_t sum = Io()) return sum;
  if (std::memcmp(magic.data(), rec::kMagic, rec::kMagicLength) != 0) {
    Failed(rt_, "  ERROR: Incompatible CFG-version!");
    return std::nullopt;
  }

  // Rewrite starts the copy empty, so CopyOriginal has to fill it before the seeks below, and
  // original_ has to stay open until then.
  file_.Assign(name_.Str());
  file_.Rewrite();
  if (const int32_t sum = Io()) return sum;
  if (const int32_t sum = CopyOriginal()) return sum;
  original_.Close();
  if (const int32_t sum = Io()) return sum;

  file_.Seek(*pos);
  file_.BlockWrite(cfg_.config.record.Bytes().data(), rec::kSize);
  if (const int32_t sum = Io()) return sum;

  // Stays 0 for a file without tables, and that 0 is then written to its size field.
  uint32_t table_size = 0;
  if (info_.HasTables) {
    if (const int32_t sum = WriteTableArea(*pos, table_size)) return sum;
  }

  file_.Seek(info_.ImageEnd + kTableSizeField);
  if (const int32_t sum = Io()) return sum;
  if (const int32_t sum = WriteWord(static_cast<uint16_t>(table_size))) return sum;
  file_.Close();
  return Io();
}

// Cuts the file at TableStart and appends the character tables, then the attribute tables. Run
// must have written the record before this, because the word stored at record_tail belongs to it.
int32_t Patcher::WriteTableArea(uint32_t pos, uint32_t& table_size) {
  const uint32_t record_tail = pos + rec::kAttrTablesOffset;
  int32_t sum = 0;
  file_.Seek(info_.TableStart);
  sum += Io();
  file_.Truncate();
  sum += Io();
  const int32_t char_size = WriteCharTables(file_, rt_, cfg_.config.CharTables);
  // The writer's -1 is no I/O result, so it adds 1 to make the sum nonzero. The return below keeps
  // that -1 out of the table size.
  if (char_size == -1) sum += 1;
  if (sum != 0) return sum;

  const uint32_t p = file_.FilePos();
  Io();
  file_.Seek(record_tail);
  sum += Io();
  // The attribute tables' start is stored relative to TableStart: with TableStart 50,000 and 1,200
  // bytes of character tables, p is 51,200 and the word is 1,200.
  sum += WriteWord(static_cast<uint16_t>(p - info_.TableStart));
  file_.Seek(p);
  sum += Io();
  const int32_t attr_size = WriteAttrTables(file_, rt_, cfg_.config.AttrTables);
  if (attr_size == -1) sum += 1;
  if (sum != 0) return sum;
  table_size = static_cast<uint32_t>(char_size + attr_size);
  return 0;
}

}  // namespace

void PatchExecutable(QuirnCfg& cfg, const ShortString& name, bool skip_default) {
  Machine& m = cfg.m;
  Runtime& rt = m.runtime;
  const ShortString given_name = name;
  ShortString found;
  if (FileExists(m, name)) {
    std::string full;
    found = m.dos.FullPath(name.Str(), full) == 0 ? ShortString(full) : name;
  } else {
    found = FileSearch(m, name, rt.GetEnv("PATH").value_or(""));
  }
  // Leaves before anything is printed, and without setting Configurable. Both paths are
  // upper-cased because DOS names ignore case.
  if (skip_default && UpperCaseCopy(found) == UpperCaseCopy(cfg.ProgramDirectory + "QUIRN.EXE")) return;

  rt.Write("   ");
  rt.Write(found.Empty() ? given_name : found);
  rt.Write(" ...");
  if (found.Empty()) return Failed(rt, "    !!ERROR: File not found !!");
  const std::optional<OverlayInfo> info = ReadOverlayInfo(m, found);
  if (!info) return Failed(rt, "  ERROR: Not an EXE / no (valid) overlay-information found!");

  std::optional<int32_t> sum;
  if (const auto module_block = ReadModuleConfigBlock(m, found, *info)) {
    sum = PatchModuleConfig(cfg, found, *info, *module_block);
  } else {
    Patcher patcher(cfg, found, *info);
    sum = patcher.Run();
  }
  if (!sum) return;
  if (*sum != 0) {
    rt.IOResult();
    rt.WriteLn(" Failed!");
    rt.Write("  ERROR: Couldn't write cfg correctly! (IOResult: ");
    rt.Write(std::to_string(*sum));
    rt.WriteLn(") !EXE may be corrupted!\x07");
  } else {
    rt.WriteLn(" Ok.");
  }
  // Reached after a failed write as well; only the returns above leave the flag as it was.
  cfg.Configurable = true;
}

}  // namespace quirn::cfgcomp
