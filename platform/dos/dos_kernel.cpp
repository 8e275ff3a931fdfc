#include "platform/dos/dos_kernel.hpp"

#include "platform/dos/dos_handles.hpp"
#include "platform/dos/dos_path.hpp"
#include "platform/machine.hpp"

namespace quirn::dos {

namespace {

// The handle table of a PSP, where its pointer at 34h leads, as long as its count at 32h.
class PspJobFileTable final : public JobFileTable {
 public:
  PspJobFileTable(Memory& mem, const uint16_t& psp) : mem_(mem), psp_(psp) {}
  uint16_t Size() const override { return mem_.Read16(FarPtr{psp_, Psp::kHandleCount}); }
  uint8_t Get(Handle h) const override { return h < Size() ? mem_.Read8(Table() + h) : kFree; }
  void Set(Handle h, uint8_t entry) override {
    if (h < Size()) mem_.Write8(Table() + h, entry);
  }

 private:
  FarPtr Table() const { return FarPtr::FromPacked(mem_.Read32(FarPtr{psp_, Psp::kHandlePointer})); }
  Memory& mem_;
  const uint16_t& psp_;
};

}  // namespace

DosKernel::DosKernel(Machine& m) : m_(m), blocks_(m.memory, kFirstMcb) {
  Memory& mem = m.memory;
  McbChain::Format(mem, kFirstMcb, kTopOfMemory);
  mem.Write16(FarPtr{kDataSegment, static_cast<uint16_t>(kListOfLists - 2)}, kFirstMcb);
  // A block device header: next driver FFFF:FFFF, attributes 0 (block device).
  mem.Write32(FarPtr{kDeviceHeaderSegment, 0}, 0xFFFFFFFFu);
  mem.Write16(FarPtr{kDeviceHeaderSegment, 4}, 0);

  m.memory.SetVector(0x21, m.callbacks.Register([this](Machine&, Registers& r) {
    if (int21_routine_) {
      int21_routine_(*this, r);
    } else {
      r.carry = true;
      r.ax = kInvalidFunction;
    }
  }));
  m.memory.SetVector(0x20, m.callbacks.Register([](Machine& mm, Registers&) { mm.runtime.Halt(0); }));
  // Nobody can be asked "Abort, Retry, Fail?": without a routine of the program, DOS fails.
  m.memory.SetVector(0x24, m.callbacks.Register([](Machine&, Registers& r) { r.set_al(kFail); }));
  psp_table_ = std::make_unique<PspJobFileTable>(m.memory, current_psp_);
}

DosKernel::~DosKernel() { m_.dos.UseJobFileTable(nullptr); }

void DosKernel::SetCurrentPsp(uint16_t psp) {
  current_psp_ = psp;
  m_.dos.UseJobFileTable(psp ? psp_table_.get() : nullptr);
}

void DosKernel::BuildPsp(uint16_t psp, uint16_t top, uint16_t environment, uint16_t parent, const std::string& tail) {
  Memory& mem = m_.memory;
  const FarPtr p{psp, 0};
  mem.Fill(p, 0x100, 0);
  mem.Write16(p + Psp::kInt20, 0x20CD);
  mem.Write16(p + Psp::kTopOfMemory, top);
  // DOS keeps the terminate, Ctrl-C and critical-error vectors of the start in the PSP.
  for (uint16_t i = 0; i < 3; ++i)
    mem.Write32(p + static_cast<uint16_t>(0x0A + 4 * i), mem.Vector(static_cast<uint8_t>(0x22 + i)).Packed());
  mem.Write16(p + Psp::kParent, parent);
  mem.Fill(p + Psp::kHandleTable, 20, JobFileTable::kFree);
  mem.Write16(p + Psp::kEnvironment, environment);
  mem.Write16(p + Psp::kHandleCount, 20);
  mem.Write32(p + Psp::kHandlePointer, FarPtr{psp, Psp::kHandleTable}.Packed());
  mem.Write16(p + 0x50, 0x21CD);  // INT 21h, RETF: the far-call entry of DOS
  mem.Write8(p + 0x52, 0xCB);
  mem.Fill(p + static_cast<uint16_t>(Psp::kFcb1 + 1), 11, ' ');
  mem.Fill(p + static_cast<uint16_t>(Psp::kFcb2 + 1), 11, ' ');
  const std::string t = tail.substr(0, 126);
  mem.Write8(p + Psp::kCommandTail, static_cast<uint8_t>(t.size()));
  mem.WriteBlock(p + static_cast<uint16_t>(Psp::kCommandTail + 1),
                 std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(t.data()), t.size()));
  mem.Write8(p + static_cast<uint16_t>(Psp::kCommandTail + 1 + t.size()), 0x0D);
}

uint16_t DosKernel::ReturnCode() {
  const uint16_t code = return_code_;
  return_code_ = 0;
  return code;
}

uint8_t DosKernel::DriveOf(const std::string& path) const {
  const DosPath p = SplitDosPath(path);
  return static_cast<uint8_t>(p.drive >= 0 ? p.drive : m_.dos.CurrentDrive());
}

uint8_t DosKernel::CriticalError(uint8_t drive, bool writing) {
  // AH: disk error in the directory area, with fail, retry and ignore allowed; AL the drive;
  // DI the error (2 = drive not ready); BP:SI the device header.
  Registers r;
  r.ax = static_cast<uint16_t>(((0x38 | 0x04 | (writing ? 0x01 : 0x00)) << 8) | drive);
  r.di = 0x0002;
  r.bp = kDeviceHeaderSegment;
  r.si = 0;
  if (!m_.Interrupt(0x24, r)) return kFail;
  return r.al() <= kFail ? r.al() : kFail;
}

void DosKernel::Abort() {
  SetReturnCode(Termination::kCriticalError, 0);
  m_.runtime.Halt(2);
}

}  // namespace quirn::dos
