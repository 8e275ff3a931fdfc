#include "switch/run_program.hpp"

#include <array>

#include "platform/machine.hpp"
#include "switch/handle_table.hpp"
#include "switch/image_layout.hpp"
#include "switch/check_path.hpp"
#include "switch/redirection.hpp"
#include "switch/resident_code.hpp"
#include "switch/swap_records.hpp"
#include "switch/prepare_swap.hpp"
#include "switch/write_swap_image.hpp"
#include "switch/switcher.hpp"

namespace quirn::switcher {

namespace {

constexpr std::array<uint8_t, 19> kStartupVectors = {0x00, 0x02, 0x1B, 0x21, 0x23, 0x24, 0x34, 0x35, 0x36, 0x37,
                                                     0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x75};
// The switcher's own stack while it is whole: 16 KB behind its data.
constexpr uint16_t kOwnStackParagraph = layout::kImageEnd / 16;
constexpr uint16_t kOwnStackTop = 0x4000;
// Run leaves this word on the resident stack and compares it after the program ends, so a program
// that wrote over it is noticed.
constexpr uint16_t kReturnMark = 0x5357;

void CopyWithin(Memory& mem, FarPtr from, FarPtr to, uint16_t bytes) { CopyLinear(mem, from.Linear(), to.Linear(), bytes); }

// The program's command tail as DOS expects it: length, characters, CR.
void StoreTail(Memory& mem, FarPtr at, std::string_view tail) {
  mem.Write8(at, static_cast<uint8_t>(tail.size()));
  mem.WriteBlock(at + 1, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(tail.data()), tail.size()));
  mem.Write8(at + static_cast<uint16_t>(1 + tail.size()), 0x0D);
}

// Parses the first two file names of the tail into the two FCBs of the resident area.
void ParseFcbs(Switcher& s, std::string_view tail) {
  Memory& mem = s.m.memory;
  mem.Fill(s.dos.At(layout::kFcb1), 32, 0);
  const FarPtr text = s.dos.At(layout::kScratch2);
  WriteAsciiz(mem, text, tail);
  mem.Write8(text + static_cast<uint16_t>(tail.size()), 0x0D);
  Registers r;
  r.ax = 0x2901;
  r.ds = text.seg;
  r.si = text.off;
  r.es = s.dos.psp();
  r.di = layout::kFcb1;
  Int21(s.m, r);
  // DOS leaves DS:SI behind the name it parsed, so the second call goes on from there; AL = 01h
  // makes both calls skip leading separators.
  const uint16_t next = r.si;
  r = Registers{};
  r.ax = 0x2901;
  r.ds = text.seg;
  r.si = next;
  r.es = s.dos.psp();
  r.di = layout::kFcb2;
  Int21(s.m, r);
}

uint16_t Run(Switcher& s, const ShortString& program, const ShortString& tail) {
  Memory& mem = s.m.memory;
  ServiceCalls& dos = s.dos;
  const uint16_t psp = dos.psp();
  const FarPtr area{psp, 0};
  SwapControl ctl{mem, dos.At(layout::kSwapControlData)};
  if (!LayoutCheckPasses(s)) return 0x0102;
  const uint8_t kind = ctl.Kind();
  if (kind != kSwapEms && kind != kSwapXms && kind != kSwapFile) return 0x0500;

  CopyWithin(mem, area + layout::kSavedStart, dos.At(layout::kSaveArea), layout::kSavedBytes);
  if (const uint16_t err = WriteSwapImage(s)) return err;

  CopyWithin(mem, dos.At(ReaderImage(kind)), area + layout::kReader, layout::kReaderBytes);
  CopyWithin(mem, dos.At(layout::kResidentCodeImage), area + layout::kResidentCode, layout::kResidentCodeBytes);
  BlockDescriptor current{mem, dos.At(layout::kCurrentDescriptorData)};
  SetOwnDescriptor(s, current);
  CopyWithin(mem, ctl.at, area + layout::kSwapControl, layout::swapctl::kSize);
  CopyWithin(mem, current.at, area + layout::kCurrentDescriptor, layout::desc::kBytes);
  mem.Write16(area + layout::kRecreatePointer, layout::kResidentCode);
  mem.Write16(area + layout::kExecAX, 0);
  mem.Write16(area + layout::kExecFlags, 0);

  CopyWithin(mem, area + layout::kHandleTable, area + layout::kSavedHandleTable, 20);
  mem.Write16(area + layout::kSavedHandleCount, mem.Read16(area + layout::kHandleCount));
  mem.Write16(area + layout::kHandleCount, 20);
  const FarPtr table = FarPtr::FromPacked(mem.Read32(area + layout::kHandlePointer));
  mem.Write32(area + layout::kSavedHandlePointer, table.Packed());
  if (table != area + layout::kHandleTable && dos.DosMajor() >= 3) {
    mem.Write32(area + layout::kHandlePointer, (area + layout::kHandleTable).Packed());
    CopyWithin(mem, table, area + layout::kHandleTable, 5);
  }
  mem.Fill(area + static_cast<uint16_t>(layout::kHandleTable + 5), 15, 0xFF);

  for (uint16_t n = 0; n < 3; ++n) mem.Write16(area + static_cast<uint16_t>(layout::kSavedDuplicates + 2 * n), 0xFFFF);
  for (uint16_t n = 0; n < 3; ++n) {
    const FarPtr slot = area + static_cast<uint16_t>(layout::kSavedDuplicates + 2 * n);
    if (const uint16_t err = RedirectHandle(dos, s.run.redirections.target[n], n, slot)) {
      PutBackHandles(s.m, psp);
      CopyWithin(mem, dos.At(layout::kSaveArea), area + layout::kSavedStart, layout::kSavedBytes);
      ReleaseStorage(s);
      return static_cast<uint16_t>(0x0600 + (err & 0xFF));
    }
  }
  CopyWithin(mem, area + static_cast<uint16_t>(layout::kHandleTable + 5), area + layout::kSavedEntries5To10, 6);
  mem.Fill(area + static_cast<uint16_t>(layout::kHandleTable + 5), 6, 0xFF);

  const FarPtr exec = area + layout::kExecBlock;
  mem.Write16(exec, 0);
  mem.Write32(exec + 2, FarPtr{psp, layout::kCommandTail}.Packed());
  mem.Write32(exec + 6, FarPtr{psp, layout::kFcb1}.Packed());
  mem.Write32(exec + 10, FarPtr{psp, layout::kFcb2}.Packed());
  StoreTail(mem, area + layout::kOwnTail, {});
  ParseFcbs(s, tail);
  StoreTail(mem, area + layout::kCommandTail, tail);
  WriteAsciiz(mem, area + layout::kProgramPath, program);

  const auto own_ss = static_cast<uint16_t>(psp + kOwnStackParagraph);
  mem.Write16(area + layout::kStackSS, own_ss);
  mem.Write16(area + layout::kStackSP, kOwnStackTop);
  mem.Write32(area + layout::kSavedInt0, dos.GetVector(0x00).Packed());
  dos.SetVector(0x00, area + layout::kBareIret);
  const uint16_t sp = layout::kStackTop - 2;
  mem.Write16(area + sp, kReturnMark);
  mem.Write16(area + layout::kReturnSP, sp);

  RunResidentCode(s.m, area + layout::kResidentEntry);

  // Back in the switcher's restored code: the reader has removed the swap storage.
  s.swap_file_name.clear();
  if (mem.Read16(area + layout::kStackSS) != own_ss || mem.Read16(area + layout::kStackSP) != kOwnStackTop ||
      mem.Read16(area + mem.Read16(area + layout::kReturnSP)) != kReturnMark)
    FatalExit(s.m);  // the resident area did not survive: there is no stack to return to
  dos.SetVector(0x00, FarPtr::FromPacked(mem.Read32(area + layout::kSavedInt0)));
  const uint16_t ax = mem.Read16(area + layout::kExecAX);
  const uint16_t flags = mem.Read16(area + layout::kExecFlags);
  CopyWithin(mem, dos.At(layout::kSaveArea), area + layout::kSavedStart, layout::kSavedBytes);
  if (flags & 1) return static_cast<uint16_t>(0x0300 + (ax & 0xFF));
  Registers r;
  r.ax = 0x4D00;
  Int21(s.m, r);
  return r.ax;
}

}  // namespace

void SaveStartupVectors(Switcher& s) {
  Memory& mem = s.m.memory;
  for (size_t i = 0; i < kStartupVectors.size(); ++i)
    mem.Write32(s.dos.At(static_cast<uint16_t>(layout::kSavedVectors + 4 * i)), mem.Vector(kStartupVectors[i]).Packed());
}

// The exchange is its own inverse: the first call puts the startup values in force and keeps the
// switcher's in the table, the second undoes it. The calls must therefore stay paired.
void ExchangeStartupVectors(Switcher& s) {
  Memory& mem = s.m.memory;
  for (size_t i = 0; i < kStartupVectors.size(); ++i) {
    const FarPtr slot = s.dos.At(static_cast<uint16_t>(layout::kSavedVectors + 4 * i));
    const FarPtr saved = FarPtr::FromPacked(mem.Read32(slot));
    mem.Write32(slot, mem.Vector(kStartupVectors[i]).Packed());
    mem.SetVector(kStartupVectors[i], saved);
  }
}

uint16_t RunProgram(Switcher& s, const ShortString& program_text, const ShortString& parameter_text) {
  RunModule& run = s.run;
  ShortString parameters = parameter_text;
  run.redirections.Clear();

  FindCommandProcessor(s);
  ShortString path = program_text;
  const int kind = ResolveProgram(s, path);
  if (kind <= 0) return static_cast<uint16_t>(0x0200 - kind);
  ShortString program;
  ShortString tail;
  // Kind 1 runs directly; the others go through the command processor, and kind 2 puts the path
  // in: "C:\A.BAT" with "X" gives "/c C:\A.BAT X" behind the shell options.
  if (kind == 1) {
    program = path;
    tail = parameters;
  } else {
    if (run.ShellPath.Empty()) return 0x0207;
    program = run.ShellPath;
    tail = run.ShellOptions;
    if (kind == 2) {
      tail.Append("/c ");
      tail.Append(path);
      tail.Append(" ");
    }
    tail.Append(parameters);
  }
  // The path area holds 81 characters; resolution gives no longer paths, but a COMSPEC might.
  if (program.Length() > layout::kMaxProgramPath) return 0x0205;
  // Done before the cut below, so redirections do not use up the tail's length.
  if (!ParseRedirections(tail, run.redirections)) return 0x0600;
  // What DOS can hand over: the rest of a longer tail is cut off, as a command line would be.
  if (tail.Length() > layout::kMaxTailChars) tail.SetLength(layout::kMaxTailChars);

  uint16_t flags = kUseEms | kUseXms | kUseFile | kNoExtendRemote;
  ShortString swap_name;
  ShortString directory;
  // Without a writable directory only EMS and XMS remain. From DOS 3 on a bare directory is
  // enough, as DOS can make up a unique name itself; DOS 2 needs a full name.
  if (!FindTempDirectory(s, directory)) {
    flags &= static_cast<uint16_t>(~kUseFile);
  } else if (s.dos.DosMajor() >= 3) {
    flags |= kCreateUnique;
    swap_name = directory;
  } else {
    swap_name = Dos2SwapFileName(s, directory);
    if (swap_name.Empty()) flags &= static_cast<uint16_t>(~kUseFile);
  }
  flags |= kKeepEnvironment;
  const int medium = PrepareSwap(s, swap_name, flags);
  if (medium < 0) return static_cast<uint16_t>(0x0100 - medium);

  ExchangeStartupVectors(s);
  const uint16_t result = Run(s, program, tail);
  ExchangeStartupVectors(s);
  run.redirections.Clear();
  return result;
}

}  // namespace quirn::switcher
