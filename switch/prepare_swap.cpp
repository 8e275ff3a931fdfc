#include "switch/prepare_swap.hpp"

#include <sys/stat.h>

#include "platform/machine.hpp"
#include "switch/image_layout.hpp"
#include "switch/check_path.hpp"
#include "switch/swap_records.hpp"
#include "switch/swap_stream.hpp"
#include "switch/switcher.hpp"

namespace quirn::switcher {

namespace {

constexpr size_t kMaxSwapName = 81;

SwapControl Control(Switcher& s) { return SwapControl{s.m.memory, s.dos.At(layout::kSwapControlData)}; }

// DOS keeps a block's control paragraph (MCB) directly in front of it, so the PSP's own is one
// paragraph lower.
uint16_t OwnMcb(const Switcher& s) { return static_cast<uint16_t>(s.dos.psp() - 1); }

// The driver is recognised by its device name at offset 10 of the segment that vector 67h points
// to; calling the interrupt without that test could run into a vector nobody serves. Then come
// status, version (at least 3.0, BCD 30h), page frame and allocation, which is last so that an
// earlier refusal leaves no pages to free.
bool ClaimEms(Switcher& s, uint32_t total) {
  Memory& mem = s.m.memory;
  const FarPtr vector = mem.Vector(0x67);
  static constexpr char kName[] = "EMMXXXX0";
  for (uint16_t i = 0; i < 8; ++i)
    if (mem.Read8(FarPtr{vector.seg, static_cast<uint16_t>(10 + i)}) != static_cast<uint8_t>(kName[i])) return false;
  Registers r;
  r.ax = 0x4000;
  if (!s.m.Interrupt(0x67, r) || r.ah() != 0) return false;
  r = Registers{};
  r.ax = 0x4600;
  if (!s.m.Interrupt(0x67, r) || r.ah() != 0 || r.al() < 0x30) return false;
  r = Registers{};
  r.ax = 0x4100;
  if (!s.m.Interrupt(0x67, r) || r.ah() != 0) return false;
  const uint16_t frame = r.bx;
  r = Registers{};
  r.ax = 0x4300;
  // An EMS page is 16 KB or 1024 paragraphs, rounded up: 1025 paragraphs take 2 pages.
  r.bx = static_cast<uint16_t>((total + 1023) / 1024);
  if (!s.m.Interrupt(0x67, r) || r.ah() != 0) return false;
  SwapControl ctl = Control(s);
  ctl.SetWord(layout::swapctl::kPageFrame, frame);
  ctl.SetWord(layout::swapctl::kHandle, r.dx);
  return true;
}

bool ClaimXms(Switcher& s, uint32_t total) {
  Registers r;
  r.ax = 0x4300;
  if (!s.m.Interrupt(0x2F, r) || r.al() != 0x80) return false;
  r = Registers{};
  r.ax = 0x4310;
  if (!s.m.Interrupt(0x2F, r)) return false;
  const FarPtr entry{r.es, r.bx};
  r = Registers{};
  r.ax = 0x0900;
  // XMS counts in KB, 64 paragraphs each, rounded up: 65 paragraphs take 2 KB.
  r.dx = static_cast<uint16_t>((total + 63) / 64);
  if (!CallXms(s.m, entry, r) || r.ax != 1) return false;
  SwapControl ctl = Control(s);
  ctl.SetXmsEntry(entry);
  ctl.SetWord(layout::swapctl::kHandle, r.dx);
  return true;
}

bool ClaimFile(Switcher& s, const ShortString& name, uint16_t flags, uint32_t total) {
  ServiceCalls& dos = s.dos;
  uint16_t handle = 0;
  std::string full;
  if (flags & kCreateUnique) {
    if (dos.CreateUnique(name, 0, full, handle) != 0) return false;
  } else {
    // The file holds the switcher's memory: never take over an existing file, and let nobody
    // else open it, not even before it is written (DOS has no permission bits to ask for).
    const mode_t mask = ::umask(077);
    const uint16_t err = dos.CreateNew(name, 0, handle);
    ::umask(mask);
    if (err != 0) return false;
    full = name.Str();
  }
  SwapControl ctl = Control(s);
  ctl.SetWord(layout::swapctl::kHandle, handle);
  WriteAsciiz(s.m.memory, ctl.FileName(), std::string_view(full).substr(0, kMaxSwapName - 1));
  ctl.SetKind(kSwapFile);
  s.swap_file_name = full;

  uint16_t dx = 0;
  const bool remote = dos.Ioctl(0x0A, handle, dx) == 0 && (dx & 0x8000);
  if ((flags & kNoExtendRemote) && remote) return true;
  const uint32_t last = total * 16 - 1;
  uint32_t pos = 0;
  uint16_t done = 0;
  const FarPtr byte = dos.At(layout::kScratch2);
  const bool extended = dos.Seek(handle, 0, last, pos) == 0 && pos == last &&
                        dos.Write(handle, byte, 1, done) == 0 && done == 1 &&
                        dos.Seek(handle, 0, 0, pos) == 0 && pos == 0;
  if (extended) return true;
  ReleaseSwapStorage(s.m, ctl);
  s.swap_file_name.clear();
  return false;
}

}  // namespace

// Ownership is the word at offset 1 of the control block. The switcher's main block is excluded
// because PrepareSwap counts it separately, and the left-out block because it stays in memory.
bool IsOtherBlock(const Switcher& s, uint16_t mcb) {
  const Memory& mem = s.m.memory;
  const uint16_t left_out = mem.Read16(s.dos.At(layout::kSwapControlData + layout::swapctl::kLeftOutMcb));
  return mem.Read16(FarPtr{mcb, 1}) == s.dos.psp() && mcb != OwnMcb(s) && mcb != left_out;
}

bool FindTempDirectory(Switcher& s, ShortString& path) {
  const ShortString candidates[] = {GetEnvValue(s, "TMP"), GetEnvValue(s, "TEMP"), ShortString(".\\"),
                                    ShortString("\\")};
  for (ShortString candidate : candidates) {
    if (candidate.Empty()) continue;
    if (candidate.Length() > kMaxSwapName) candidate.SetLength(kMaxSwapName);
    PathParts parts;
    const int flags = CheckPath(s, candidate, parts, candidate);
    if (flags >= 0 && (flags & kAttrDirectory) && !(flags & kAttrReadOnly)) {
      path = candidate;
      return true;
    }
  }
  return false;
}

// Counts the last letter up from A to Z, leaves it at Z and goes on with the letter to its left,
// stepping over the dot: "$$AAAAAA.AAZ" is followed by "$$AAAAAA.ABZ". This tries a short series,
// not all combinations. An empty result means that no name was free.
ShortString Dos2SwapFileName(Switcher& s, const ShortString& dir) {
  ShortString name = dir + "$$AAAAAA.AAA";
  if (name.Length() > kMaxSwapName) name.SetLength(kMaxSwapName);
  // The series stays within the name's own letters: after $$ZZZZZZ.ZZZ it gives up rather
  // than walk into the "$$" and the directory.
  const size_t first_letter = name.Length() - 9;
  size_t index = name.Length();
  while (FileOpens(s, name)) {
    if (static_cast<uint8_t>(name.At(index)) >= 'Z') {
      --index;
      if (name.At(index) == '.') --index;
    }
    if (index < first_letter || static_cast<uint8_t>(name.At(index)) >= 'Z') return ShortString();
    name[index] = static_cast<char>(name.At(index) + 1);
  }
  return name;
}

// The image of the resident code must start above the resident area, since it is copied down into
// that area.
bool LayoutCheckPasses(Switcher& s) {
  const uint16_t psp = s.dos.psp();
  const uint32_t code_paragraph = uint32_t{psp} + layout::kResidentCodeImage / 16;
  return code_paragraph > uint32_t{psp} + layout::kResidentParagraphs;
}

int PrepareSwap(Switcher& s, const ShortString& swap_name, uint16_t flags) {
  Memory& mem = s.m.memory;
  SwapControl ctl = Control(s);
  mem.Fill(ctl.at, layout::swapctl::kSize, 0);
  const uint16_t own = OwnMcb(s);
  const auto env = static_cast<uint16_t>(mem.Read16(s.dos.At(layout::kEnvSegment)) - 1);
  ctl.SetWord(layout::swapctl::kOwnMcb, own);
  ctl.SetWord(layout::swapctl::kEnvMcb, env);
  ctl.SetWord(layout::swapctl::kLeftOutMcb, (flags & kKeepEnvironment) ? env : uint16_t{0});
  // FFFFh marks that no handle is held yet; the zero from the fill could be a real one.
  ctl.SetWord(layout::swapctl::kHandle, 0xFFFF);

  if (!LayoutCheckPasses(s)) {
    ctl.SetKind(kSwapLayout);
    return -2;
  }

  const FarPtr lol = s.dos.ListOfLists();
  uint16_t mcb = own;
  if (lol.Packed() != 0) {
    // DOS keeps the segment of the first control block in the word before the list of lists. If
    // that block does not look like a chain member, the walk starts at the switcher's own block.
    const uint16_t first = mem.Read16(FarPtr{lol.seg, static_cast<uint16_t>(lol.off - 2)});
    if (Mcb{mem, first}.Type() == 'M') mcb = first;
  }
  // The resident part stays in memory, so only the rest of the main block needs room.
  uint32_t total = Mcb{mem, own}.Size() - layout::kResidentParagraphs;
  uint16_t count = 0;
  for (;;) {
    const Mcb block{mem, mcb};
    if (IsOtherBlock(s, mcb)) {
      if (count++ == 0) ctl.SetWord(layout::swapctl::kFirstOther, mcb);
      // The image needs more than the block's size: Reader, for one, fetches a descriptor
      // paragraph ahead of each further block.
      total += block.Size() + 2u;
    }
    // A successor that is not higher would send the walk round in circles, so it ends there as it
    // does at the last block.
    if (block.Type() != 'M' || block.Next() <= mcb) break;
    mcb = block.Next();
  }
  ctl.SetWord(layout::swapctl::kOtherCount, count);

  uint8_t kind = kSwapNone;
  if ((flags & kUseEms) && ClaimEms(s, total))
    kind = kSwapEms;
  else if ((flags & kUseXms) && ClaimXms(s, total))
    kind = kSwapXms;
  else if ((flags & kUseFile) && ClaimFile(s, swap_name, flags, total))
    kind = kSwapFile;
  ctl.SetKind(kind);
  return kind == kSwapNone ? -1 : kind;
}

void ReleaseStorage(Switcher& s) {
  ReleaseSwapStorage(s.m, Control(s));
  s.swap_file_name.clear();
}

}  // namespace quirn::switcher
