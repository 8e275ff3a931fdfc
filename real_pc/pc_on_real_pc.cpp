// The DOS build's PC (viewmod/pc.hpp): the real machine, reached through DOS, the BIOS, the
// ports and real-mode memory.
#include "real_pc/cells_snapshot.hpp"
#include "real_pc/dos_file.hpp"
#include "real_pc/dos_heap.hpp"
#include "real_pc/dos_runtime.hpp"
#include "real_pc/far_memory.hpp"
#include "real_pc/interrupt_call.hpp"
#include "real_pc/ports.hpp"
#include "real_pc/real_machine.hpp"
#include "viewmod/pc.hpp"

namespace quirn::pc {

namespace {

constexpr uint8_t kSnapshotKey = 0x58;  // F12
constexpr uint16_t kKeyboardData = 0x60;
constexpr uint16_t kPicCommand = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint16_t kInputStatus1 = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;

uint16_t Near(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

// Hands the codes that may go now to the viewer's keyboard routine, with interrupts off.
void HandDueCodes(Machine& m) {
  uint16_t flags;
  asm volatile("pushfw\n\tpopw %w0\n\tcli" : "=r"(flags) : : "memory");
  uint8_t code;
  while (m.keyboard_body != nullptr && m.taps.Next(m.frames, code)) {
    m.handing_code = true;
    m.code_handed = code;
    Registers r;
    m.keyboard_body(m, m.keyboard_context, r);
    m.handing_code = false;
  }
  asm volatile("pushw %w0\n\tpopfw" : : "r"(flags) : "memory");
}

void KeyboardEntryBody(void* context, Registers& r) {
  Machine& m = *static_cast<Machine*>(context);
  // The port holds the code until the next one comes: reading it here leaves it for the BIOS.
  const uint8_t code = real_pc::PortIn(kKeyboardData);
  if (m.cells_on_key && (code & 0x7F) == kSnapshotKey) {
    if (code == kSnapshotKey) m.cells_wanted = true;
    real_pc::PortOut(kPicCommand, kEndOfInterrupt);
    return;
  }
  if (m.keyboard_chains) {
    if (m.keyboard_body != nullptr) m.keyboard_body(m, m.keyboard_context, r);
    return;
  }
  m.taps.Arrive(code, m.frames);
  // First, as the viewer's routine does: it may end the program (Ctrl+Alt+Esc) and not return.
  real_pc::PortOut(kPicCommand, kEndOfInterrupt);
  HandDueCodes(m);
}

void MouseEntryBody(void* context, Registers& r) {
  Machine& m = *static_cast<Machine*>(context);
  if (m.mouse_body != nullptr) m.mouse_body(m, m.mouse_context, r);
}

void WriteSnapshotIfWanted(Machine& m) {
  if (!m.cells_wanted) return;
  m.cells_wanted = false;
  ++m.cells_written;
  char name[] = "CELLS000.TXT";
  name[5] = static_cast<char>('0' + m.cells_written / 100);
  name[6] = static_cast<char>('0' + m.cells_written / 10 % 10);
  name[7] = static_cast<char>('0' + m.cells_written % 10);
  real_pc::WriteCellsSnapshot(name);
}

// Room for the decoder's work area (16,885 bytes) and a little more.
constexpr uint16_t kNearPoolSize = 17408;
alignas(16) uint8_t near_pool[kNearPoolSize];
uint16_t near_pool_used = 0;

struct ExitEntry {
  ExitProc proc;
  Machine* m;
  void* context;
};
constexpr int kMaxExitProcs = 8;
ExitEntry exit_entries[kMaxExitProcs];
int exit_entry_count = 0;

void RunExitEntry(void* entry) {
  const auto& e = *static_cast<ExitEntry*>(entry);
  e.proc(*e.m, e.context);
}

// Splits a copy at the end of a segment, where the offset wraps.
template <typename Part>
void ByWrappingParts(uint16_t offset, uint32_t count, Part part) {
  uint32_t done = 0;
  while (done < count) {
    const auto at = static_cast<uint16_t>(offset + done);
    uint32_t n = 0x10000u - at;
    if (n > count - done) n = count - done;
    if (n > 0xFFFF) n = 0xFFFF;
    part(at, done, static_cast<uint16_t>(n));
    done += n;
  }
}

void Fail(Machine& m, uint16_t error) {
  if (m.runtime.pending_io == 0) m.runtime.pending_io = error;
}

}  // namespace

uint8_t In(Machine& m, uint16_t port) {
  if (port == kKeyboardData && m.handing_code) return m.code_handed;
  const uint8_t value = real_pc::PortIn(port);
  if (port == kInputStatus1) {
    // Frames are counted where the viewer waits for the retrace; held codes go when due.
    const bool retrace = (value & kVerticalRetrace) != 0;
    if (retrace && !m.in_retrace) {
      ++m.frames;
      if (!m.taps.Empty()) HandDueCodes(m);
    }
    m.in_retrace = retrace;
  }
  return value;
}

void Out(Machine& m, uint16_t port, uint8_t value) {
  if (port == kPicCommand && m.handing_code) return;
  real_pc::PortOut(port, value);
}
void Cli(Machine&) { real_pc::DisableInterrupts(); }
void Sti(Machine&) { real_pc::EnableInterrupts(); }
void Idle(Machine& m) { WriteSnapshotIfWanted(m); }

bool HasVga(Machine&) {
  // Display combination: active display 7 or 8 is a VGA (monochrome or colour).
  Registers r;
  r.ax = 0x1A00;
  real_pc::Interrupt(0x10, r);
  return r.al() == 0x1A && (static_cast<uint8_t>(r.bx) == 7 || static_cast<uint8_t>(r.bx) == 8);
}

uint8_t Read8(Machine&, FarPtr at) { return real_pc::FarRead8(at.seg, at.off); }
uint16_t Read16(Machine&, FarPtr at) { return real_pc::FarRead16(at.seg, at.off); }
uint32_t Read32(Machine&, FarPtr at) { return real_pc::FarRead32(at.seg, at.off); }
void Write8(Machine&, FarPtr at, uint8_t value) { real_pc::FarWrite8(at.seg, at.off, value); }
void Write16(Machine&, FarPtr at, uint16_t value) { real_pc::FarWrite16(at.seg, at.off, value); }

void ReadBlock(Machine&, FarPtr from, uint8_t* to, uint16_t count) {
  ByWrappingParts(from.off, count, [&](uint16_t at, uint32_t done, uint16_t n) {
    real_pc::FarToNear(to + done, from.seg, at, n);
  });
}

void WriteBlock(Machine&, FarPtr to, const uint8_t* from, uint16_t count) {
  ByWrappingParts(to.off, count, [&](uint16_t at, uint32_t done, uint16_t n) {
    real_pc::NearToFar(to.seg, at, from + done, n);
  });
}

void MoveBlock(Machine&, FarPtr to, FarPtr from, uint16_t count) {
  // Byte by byte in the direction that reads every byte before it is overwritten.
  if (to.Linear() <= from.Linear()) {
    for (uint16_t i = 0; i < count; ++i) real_pc::FarWrite8(to.seg, static_cast<uint16_t>(to.off + i), real_pc::FarRead8(from.seg, static_cast<uint16_t>(from.off + i)));
  } else {
    for (uint16_t i = count; i-- > 0;) real_pc::FarWrite8(to.seg, static_cast<uint16_t>(to.off + i), real_pc::FarRead8(from.seg, static_cast<uint16_t>(from.off + i)));
  }
}

bool Interrupt(Machine&, uint8_t n, Registers& r) {
  const real_pc::FarAddress target = real_pc::Vector(n);
  if (target == 0) return false;
  real_pc::CallFar(target, r);
  return true;
}

bool CallHandler(Machine& m, FarPtr routine, Registers& r) {
  if (routine.Packed() == 0) return false;
  // The keyboard routine chains to the BIOS's: from now on it gets each code as it comes.
  if (m.handing_code) m.keyboard_chains = true;
  real_pc::CallFar(routine.Packed(), r);
  return true;
}

FarPtr Vector(Machine&, uint8_t n) { return FarPtr::FromPacked(real_pc::Vector(n)); }
void SetVector(Machine&, uint8_t n, FarPtr routine) { real_pc::SetVector(n, routine.Packed()); }

FarPtr RoutineEntry(Machine& m, EntryKind kind, RoutineBody body, void* context) {
  if (kind == EntryKind::kKeyboardInterrupt) {
    m.keyboard_body = body;
    m.keyboard_context = context;
    return FarPtr::FromPacked(real_pc::InstallRoutine(real_pc::RoutineSlot::kInterrupt0, KeyboardEntryBody, &m));
  }
  m.mouse_body = body;
  m.mouse_context = context;
  return FarPtr::FromPacked(real_pc::InstallRoutine(real_pc::RoutineSlot::kFar1, MouseEntryBody, &m));
}

Runtime& ProgramRuntime(Machine& m) { return m.runtime; }

void* GetNearMem(Machine&, uint16_t size) {
  // The blocks DOS hands out lie behind the program and the text, out of the data segment's
  // reach: near blocks come from a pool in the data segment, taken and given back in turn.
  const uint16_t rounded = static_cast<uint16_t>((size + 15u) & ~15u);
  if (rounded < size || kNearPoolSize - near_pool_used < rounded) real_pc::RunError(203);
  void* block = near_pool + near_pool_used;
  near_pool_used = static_cast<uint16_t>(near_pool_used + rounded);
  return block;
}

uint16_t BufferSegment(Machine&, uint16_t paragraphs, uint16_t) {
  const uint16_t segment = real_pc::AllocateParagraphs(paragraphs);
  if (segment == 0) real_pc::RunError(203);
  return segment;
}

void FreeNearMem(Machine&, void* block, uint16_t) {
  // Only the last block taken goes back (blocks are used one at a time, as the decoder's area is).
  const auto at = static_cast<uint16_t>(static_cast<uint8_t*>(block) - near_pool);
  if (at < near_pool_used) near_pool_used = at;
}

void AddExitProc(Machine& m, ExitProc proc, void* context) {
  if (exit_entry_count == kMaxExitProcs) return;
  ExitEntry& e = exit_entries[exit_entry_count++];
  e = ExitEntry{proc, &m, context};
  real_pc::AddExitProc(RunExitEntry, &e);
}

void Halt(Machine&, int code) { real_pc::Halt(static_cast<uint8_t>(code)); }
uint16_t ErrorCode(Machine&) { return real_pc::ErrorCode(); }

void WriteLn(Machine&, std::string_view text) {
  real_pc::WriteOut(text.data(), static_cast<uint16_t>(text.size()));
  real_pc::WriteOut("\r\n", 2);
}

uint16_t OwnFileName(Machine& m, char* to, uint16_t room) {
  uint16_t n = 0;
  while (n < room && m.own_path[n] != 0) {
    to[n] = m.own_path[n];
    ++n;
  }
  return n;
}

OwnFile::OwnFile(Machine& m) : m_(m) {
  if (m.runtime.pending_io != 0) return;
  const real_pc::FileResult r = real_pc::OpenFile(m.own_path, real_pc::OpenMode::kRead);
  if (!r.ok()) {
    Fail(m, r.error);
    return;
  }
  handle_ = r.value;
  open_ = true;
}

OwnFile::~OwnFile() {
  if (open_) real_pc::CloseFile(handle_);
}

void OwnFile::Seek(uint32_t offset) {
  if (m_.runtime.pending_io != 0) return;
  if (!open_) return Fail(m_, 103);
  const real_pc::FileResult r = real_pc::SeekFile(handle_, offset);
  if (!r.ok()) Fail(m_, r.error);
}

void OwnFile::BlockRead(void* to, uint16_t count, uint16_t* done) {
  if (done != nullptr) *done = 0;
  if (m_.runtime.pending_io != 0) return;
  if (!open_) return Fail(m_, 103);
  const real_pc::FileResult r = real_pc::ReadFile(handle_, real_pc::DataSegment(), Near(to), count);
  if (!r.ok()) return Fail(m_, 100);
  if (done != nullptr)
    *done = r.value;
  else if (r.value != count)
    Fail(m_, 100);
}

void OwnFile::Close() {
  if (!open_) return;
  open_ = false;
  const real_pc::FileResult r = real_pc::CloseFile(handle_);
  if (!r.ok()) Fail(m_, r.error);
}

uint16_t IOResult(Machine& m) {
  const uint16_t r = m.runtime.pending_io;
  m.runtime.pending_io = 0;
  return r;
}
uint16_t PendingIOResult(Machine& m) { return m.runtime.pending_io; }
void CheckIO(Machine& m) {
  if (m.runtime.pending_io != 0) real_pc::RunError(static_cast<uint8_t>(m.runtime.pending_io));
}

}  // namespace quirn::pc
