#include "switch/resident_code.hpp"

#include <vector>

#include "platform/machine.hpp"
#include "switch/service_calls.hpp"
#include "switch/handle_table.hpp"
#include "switch/image_layout.hpp"
#include "switch/swap_records.hpp"
#include "switch/swap_stream.hpp"
#include "switch/switcher.hpp"

namespace quirn::switcher {

namespace {

constexpr uint8_t kFarJump = 0xEA;
constexpr uint8_t kIret = 0xCF;
constexpr uint8_t kNop = 0x90;

// This is the record's copy in the resident area; PrepareSwap fills the one at kSwapControlData.
SwapControl ResidentControl(Memory& mem, uint16_t psp) { return SwapControl{mem, FarPtr{psp, layout::kSwapControl}}; }

void Dos(Machine& m, Registers r) { Int21(m, r); }

bool DosOk(Machine& m, Registers& r) {
  Int21(m, r);
  return !r.carry;
}

void ReleaseAndDie(Machine& m, uint16_t psp) {
  ReleaseSwapStorage(m, ResidentControl(m.memory, psp));
  FatalExit(m);
}

// Entries 5 to 10 of the PSP's handle table are put back from their saved bytes before
// PutBackHandles runs.
void RestoreHandles(Machine& m, uint16_t psp) {
  Memory& mem = m.memory;
  for (uint16_t i = 0; i < 6; ++i)
    mem.Write8(FarPtr{psp, static_cast<uint16_t>(layout::kHandleTable + 5 + i)},
               mem.Read8(FarPtr{psp, static_cast<uint16_t>(layout::kSavedEntries5To10 + i)}));
  PutBackHandles(m, psp);
}

// The resident entry: gives the memory up, runs the program, takes the memory back and hands
// over to the reader.
void ResidentEntry(Machine& m, Registers& regs) {
  Memory& mem = m.memory;
  const uint16_t psp = regs.ds;
  const SwapControl ctl = ResidentControl(mem, psp);
  const auto own = static_cast<uint16_t>(psp - 1);

  // DOS function 4Ah shrinks the main block. From here on nothing above the resident area may be
  // relied on.
  Registers r;
  r.ax = 0x4A00;
  r.es = psp;
  r.bx = layout::kResidentParagraphs;
  Dos(m, r);

  // The blocks are listed before any is freed, so that DOS joining free neighbours cannot
  // disturb the walk.
  std::vector<uint16_t> others;
  const uint16_t left_out = ctl.Word(layout::swapctl::kLeftOutMcb);
  for (uint16_t mcb = ctl.Word(layout::swapctl::kFirstOther); mcb != 0;) {
    const Mcb block{mem, mcb};
    if (block.Owner() == psp && mcb != own && mcb != left_out) others.push_back(mcb);
    if (block.Type() != 'M' || block.Next() <= mcb) break;
    mcb = block.Next();
  }
  for (const uint16_t mcb : others) {
    // The environment is about to be freed, so the PSP must not point to it while the program
    // runs; RecreateBlock sets the word again.
    if (mcb == ctl.Word(layout::swapctl::kEnvMcb)) mem.Write16(FarPtr{psp, layout::kEnvSegment}, 0);
    r = Registers{};
    r.ax = 0x4900;
    r.es = static_cast<uint16_t>(mcb + 1);
    Dos(m, r);
  }

  r = Registers{};
  r.ax = 0x4B00;
  r.ds = psp;
  r.dx = layout::kProgramPath;
  r.es = psp;
  r.bx = layout::kExecBlock;
  Int21(m, r);
  // The result of the EXEC call is kept in the resident area, as the registers are reused below.
  mem.Write16(FarPtr{psp, layout::kExecAX}, r.ax);
  mem.Write16(FarPtr{psp, layout::kExecFlags}, r.carry ? uint16_t{1} : uint16_t{0});

  RestoreHandles(m, psp);

  r = Registers{};
  r.ax = 0x4A00;
  r.es = psp;
  // The current descriptor still describes the main block here, so this asks for its full former
  // size.
  r.bx = BlockDescriptor{mem, FarPtr{psp, layout::kCurrentDescriptor}}.Size();
  // A program that stayed resident behind the resident area leaves no room: the image cannot
  // come back. The storage goes first, so that no swap file is left behind.
  if (!DosOk(m, r)) ReleaseAndDie(m, psp);

  RunResidentCode(m, FarPtr{psp, layout::kReader});
}

// Reads the swap image back, re-creating the other blocks, and returns into the switcher.
void Reader(Machine& m, Registers& regs) {
  Memory& mem = m.memory;
  const uint16_t psp = regs.ds;
  const SwapControl ctl = ResidentControl(mem, psp);
  const BlockDescriptor current{mem, FarPtr{psp, layout::kCurrentDescriptor}};
  SwapStream stream(m, ctl, FarPtr{psp, layout::kReaderMove});
  // A swap file is opened anew for reading before the first transfer.
  if (ctl.Kind() == kSwapFile && !stream.OpenForReading()) ReleaseAndDie(m, psp);
  for (;;) {
    if (!stream.Transfer(uint32_t{current.StartParagraph()} << 4, current.SavedParagraphs(), false))
      ReleaseAndDie(m, psp);
    if (current.Following() == 0) break;
    // The next descriptor is read over the current one. As "current" reads through to memory, the
    // following calls and the next round see the new block without further steps.
    if (!stream.Transfer(current.at.Linear(), 1, false)) ReleaseAndDie(m, psp);
    if (!RunResidentCode(m, FarPtr{psp, mem.Read16(FarPtr{psp, layout::kRecreatePointer})})) ReleaseAndDie(m, psp);
  }
  ReleaseSwapStorage(m, ctl);
}

// Re-creates the block of the current descriptor at its old place from free memory.
void RecreateBlock(Machine& m, Registers& regs) {
  Memory& mem = m.memory;
  const uint16_t psp = regs.ds;
  SwapControl ctl = ResidentControl(mem, psp);
  const BlockDescriptor d{mem, FarPtr{psp, layout::kCurrentDescriptor}};
  const uint16_t target = d.Mcb();
  const uint16_t size = d.Size();
  // Carry is set in advance, so each early return reports failure; only the end clears it.
  regs.carry = true;

  // The walk starts at the block re-created last, which works because descriptors come in
  // ascending order; a target below the start fails.
  uint16_t at = ctl.Word(layout::swapctl::kFirstOther);
  for (;;) {
    if (at > target) return;
    if (at == target) break;
    Mcb block{mem, at};
    const uint32_t next = uint32_t{at} + block.Size() + 1;
    if (next <= target) {
      if (block.Type() != 'M') return;
      at = static_cast<uint16_t>(next);
      continue;
    }
    if (block.Owner() != 0) return;
    const uint8_t type = block.Type();
    const uint16_t old_size = block.Size();
    // The target lies inside a free block, which is split there. With a block at 100 of size 50
    // and target 120, the front keeps 19 paragraphs and the new block at 120 gets 30; both before
    // and after, the next block is at 151.
    block.SetSize(static_cast<uint16_t>(target - at - 1));
    block.SetType('M');
    Mcb split{mem, target};
    split.SetType(type);
    split.SetOwner(0);
    split.SetSize(static_cast<uint16_t>(old_size - (target - at)));
    break;
  }
  Mcb block{mem, target};
  if (block.Owner() != 0) return;
  while (block.Size() < size) {
    const Mcb following{mem, block.Next()};
    if (block.Type() != 'M' || following.Owner() != 0) return;
    // Joining a free neighbour also gains its control paragraph: 30 and 9 make 40.
    block.SetSize(static_cast<uint16_t>(block.Size() + following.Size() + 1));
    block.SetType(following.Type());
  }
  if (block.Size() > size) {
    // The surplus becomes a free block of its own. From 40 paragraphs at 120, with 25 needed, the
    // rest starts at 146 with size 14. It takes over the type, so the end mark of the chain stays
    // at the end.
    Mcb rest{mem, static_cast<uint16_t>(target + size + 1)};
    rest.SetType(block.Type());
    rest.SetOwner(0);
    rest.SetSize(static_cast<uint16_t>(block.Size() - size - 1));
    block.SetType('M');
    block.SetSize(size);
  }
  block.SetOwner(psp);
  ctl.SetWord(layout::swapctl::kFirstOther, target);
  if (target == ctl.Word(layout::swapctl::kEnvMcb))
    mem.Write16(FarPtr{psp, layout::kEnvSegment}, static_cast<uint16_t>(target + 1));
  regs.carry = false;
}

// Writes the five bytes of a far jump: opcode, offset, segment. RunResidentCode reads them back in
// this form.
void PutFarJump(Memory& mem, FarPtr at, FarPtr target) {
  mem.Write8(at, kFarJump);
  mem.Write16(at + 1, target.off);
  mem.Write16(at + 3, target.seg);
}

}  // namespace

uint16_t ReaderImage(uint8_t swap_kind) {
  switch (swap_kind) {
    case kSwapEms: return layout::kReaderImageEms;
    case kSwapXms: return layout::kReaderImageXms;
    default: return layout::kReaderImageFile;
  }
}

void LoadResidentCode(Switcher& s) {
  Machine& m = s.m;
  s.resident_entry = m.callbacks.Register(ResidentEntry);
  s.recreate_block = m.callbacks.Register(RecreateBlock);
  const FarPtr reader = m.callbacks.Register(Reader);
  Memory& mem = m.memory;
  const FarPtr code = s.dos.At(layout::kResidentCodeImage);
  mem.Fill(code, layout::kResidentCodeBytes, kNop);
  PutFarJump(mem, code, s.recreate_block);
  // Places in the image are found by the distance from kResidentCode, so the copy in the resident
  // area has each routine at its proper offset.
  mem.Write8(code + static_cast<uint16_t>(layout::kBareIret - layout::kResidentCode), kIret);
  PutFarJump(mem, code + static_cast<uint16_t>(layout::kResidentEntry - layout::kResidentCode), s.resident_entry);
  // One reader routine serves every medium; each medium's copy leads to it.
  for (const uint8_t kind : {kSwapEms, kSwapXms, kSwapFile}) {
    const FarPtr image = s.dos.At(ReaderImage(kind));
    mem.Fill(image, layout::kReaderBytes, kNop);
    PutFarJump(mem, image, reader);
  }
}

// The target is taken from the bytes in memory, not from a stored address, so the copy must be in
// place before the call. The routine gets fresh registers, and of its results only carry comes
// back.
bool RunResidentCode(Machine& m, FarPtr p) {
  Memory& mem = m.memory;
  if (mem.Read8(p) != kFarJump) FatalExit(m);
  const FarPtr target{mem.Read16(p + 3), mem.Read16(p + 1)};
  Registers r;
  r.ds = r.es = p.seg;
  if (!m.callbacks.Invoke(target, m, r)) FatalExit(m);
  return !r.carry;
}

void FatalExit(Machine& m) {
  Registers r;
  r.ax = 0x4CFF;
  Int21(m, r);
  // Halt ends the process should the DOS exit call return.
  m.runtime.Halt(255);
}

}  // namespace quirn::switcher
