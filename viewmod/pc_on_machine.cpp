// The host build's PC (viewmod/pc.hpp): the platform's virtual PC.
#include <cstring>
#include <string>
#include <vector>

#include "platform/machine.hpp"
#include "viewmod/pc.hpp"
#include "viewmod/service_calls.hpp"

namespace quirn::pc {

uint8_t Read8(Machine& m, FarPtr at) { return m.memory.Read8(at); }
uint16_t Read16(Machine& m, FarPtr at) { return m.memory.Read16(at); }
uint32_t Read32(Machine& m, FarPtr at) { return m.memory.Read32(at); }
void Write8(Machine& m, FarPtr at, uint8_t value) { m.memory.Write8(at, value); }
void Write16(Machine& m, FarPtr at, uint16_t value) { m.memory.Write16(at, value); }
// The caller's buffer must hold `count` bytes; the span only repeats that number. The same goes
// for WriteBlock.
void ReadBlock(Machine& m, FarPtr from, uint8_t* to, uint16_t count) {
  m.memory.ReadBlock(from, std::span<uint8_t>(to, count));
}
void WriteBlock(Machine& m, FarPtr to, const uint8_t* from, uint16_t count) {
  m.memory.WriteBlock(to, std::span<const uint8_t>(from, count));
}
// The whole source is read before the first byte is written, so moving text down by one row does
// not copy bytes it has just overwritten.
void MoveBlock(Machine& m, FarPtr to, FarPtr from, uint16_t count) {
  std::vector<uint8_t> buffer(count);
  m.memory.ReadBlock(from, buffer);
  m.memory.WriteBlock(to, buffer);
}

bool Interrupt(Machine& m, uint8_t n, Registers& r) { return m.Interrupt(n, r); }
bool CallHandler(Machine& m, FarPtr routine, Registers& r) { return m.CallHandler(routine, r); }
FarPtr Vector(Machine& m, uint8_t n) { return m.memory.Vector(n); }
void SetVector(Machine& m, uint8_t n, FarPtr routine) { m.memory.SetVector(n, routine); }

// `context` is kept as a plain pointer, so what it points to must live as long as the entry can be
// called.
FarPtr RoutineEntry(Machine& m, EntryKind, RoutineBody body, void* context) {
  return m.callbacks.Register([body, context](Machine& mm, Registers& r) { body(mm, context, r); });
}

Runtime& ProgramRuntime(Machine& m) { return m.runtime; }
void* GetNearMem(Machine& m, uint16_t size) { return m.runtime.GetMem(size); }
// The caller has to count the blocks already placed in `below`: SaveVideoState passes 0,
// InstallMouse the paragraphs from the video block up to A000h.
uint16_t BufferSegment(Machine&, uint16_t paragraphs, uint16_t below) {
  return viewmod::TopOfMemoryBuffer(paragraphs, below);
}
void FreeNearMem(Machine& m, void* block, uint16_t size) { m.runtime.FreeMem(block, size); }
// The machine is held by reference and the context by pointer; both must still exist when the exit
// procedures run.
void AddExitProc(Machine& m, ExitProc proc, void* context) {
  m.runtime.AddExitProc([&m, proc, context] { proc(m, context); });
}
void Halt(Machine& m, int code) { m.runtime.Halt(code); }
uint16_t ErrorCode(Machine& m) { return m.runtime.ErrorCode(); }
void WriteLn(Machine& m, std::string_view text) { m.runtime.WriteLn(text); }

namespace {
constexpr uint8_t kReadOnly = 0;
}

// No terminating zero is written, so the caller must use the length: a 12-character name with room
// for 8 gives 8 characters and returns 8.
uint16_t OwnFileName(Machine& m, char* to, uint16_t room) {
  const std::string name = m.runtime.ParamStr(0);
  const auto n = static_cast<uint16_t>(name.size() < room ? name.size() : room);
  std::memcpy(to, name.data(), n);
  return n;
}

// Opened for reading only, with the program's open mode put back afterwards.
OwnFile::OwnFile(Machine& m) : file_(m) {
  const uint8_t mode = m.runtime.file_mode;
  // Must be set before Reset, which opens the file in this mode.
  m.runtime.file_mode = kReadOnly;
  file_.Assign(m.runtime.ParamStr(0));
  file_.Reset();
  m.runtime.file_mode = mode;
}
OwnFile::~OwnFile() = default;
void OwnFile::Seek(uint32_t offset) { file_.Seek(offset); }
void OwnFile::BlockRead(void* to, uint16_t count, uint16_t* done) {
  if (!done) {
    file_.BlockRead(to, count);
    return;
  }
  // Starts at 0, so a read that does nothing because an error is pending reports 0 bytes.
  uint32_t got = 0;
  file_.BlockRead(to, count, &got);
  *done = static_cast<uint16_t>(got);
}
void OwnFile::Close() { file_.Close(); }

// Reading clears the result, so a CheckIO after it no longer stops; PendingIOResult leaves it in
// place.
uint16_t IOResult(Machine& m) { return m.runtime.IOResult(); }
uint16_t PendingIOResult(Machine& m) { return m.runtime.PendingIOResult(); }
void CheckIO(Machine& m) { m.runtime.CheckIO(); }

}  // namespace quirn::pc
