#pragma once
// The PC as the viewer uses it. The viewer's sources reach their machine only through this
// header and the two it includes for the code it shares with other programs (the ports in
// common/pc_ports.hpp, the heap and error stop in common/program_runtime.hpp), so that one set
// of sources builds twice:
//   host (default): implemented in viewmod/pc_on_machine.cpp over the platform's virtual PC,
//                   whose `Machine` and `Runtime` are the platform's own classes;
//   DOS (QUIRN_DOS): implemented by the DOS back end over the real machine, which defines the
//                   classes `quirn::Machine` and `quirn::Runtime` itself.
// Every routine is as the DOS build does it; the host build's virtual PC answers the same way.
#include <cstdint>
#include <string_view>

#include "common/far_bytes.hpp"
#include "common/pc_ports.hpp"
#include "common/program_runtime.hpp"
#include "platform/far_ptr.hpp"
#include "platform/registers.hpp"

#ifndef QUIRN_DOS
#include "platform/runtime/binary_file.hpp"
#endif

namespace quirn {
class Machine;
}

namespace quirn::pc {

// Ports and the interrupt flag: common/pc_ports.hpp.

// Real-mode memory: the BIOS data area, the interrupt vectors, the text buffer at B800h.
uint8_t Read8(Machine& m, FarPtr at);
uint16_t Read16(Machine& m, FarPtr at);
uint32_t Read32(Machine& m, FarPtr at);
void Write8(Machine& m, FarPtr at, uint8_t value);
void Write16(Machine& m, FarPtr at, uint16_t value);
// Copies between the data segment and real-mode memory; each offset wraps within its segment.
void ReadBlock(Machine& m, FarPtr from, uint8_t* to, uint16_t count);
void WriteBlock(Machine& m, FarPtr to, const uint8_t* from, uint16_t count);
// Copies within real-mode memory as through a buffer: the ranges may overlap.
void MoveBlock(Machine& m, FarPtr to, FarPtr from, uint16_t count);

// Software interrupts: INT n with the registers in and out (10h video, 16h keyboard, 21h DOS,
// 33h mouse). False when the vector names no routine (a null vector: no mouse driver).
bool Interrupt(Machine& m, uint8_t n, Registers& r);
// Calls a routine as INT calls it (flags pushed, far call): a chained interrupt routine. False
// when `routine` is null.
bool CallHandler(Machine& m, FarPtr routine, Registers& r);
FarPtr Vector(Machine& m, uint8_t n);
void SetVector(Machine& m, uint8_t n, FarPtr routine);

// The viewer's own routines that the hardware or a driver calls. `body` runs with `context`:
//   kKeyboardInterrupt: entered by IRQ 1 through vector 9 with interrupts off; the entry saves
//     every register, sets the data segment and a stack of its own, and ends with IRET. The body
//     sends the end of interrupt itself or chains through CallHandler. `r` comes in zero.
//   kMouseEvent: entered by the mouse driver's far call (INT 33h function 0Ch) with AX the event
//     mask, BX the buttons, CX and DX the position, SI and DI the mickeys, which the body finds
//     in `r`; the entry saves the registers, sets the data segment and ends with RETF.
// One entry per kind; asking again for a kind replaces its body. Returns the entry's address.
enum class EntryKind : uint8_t { kKeyboardInterrupt, kMouseEvent };
using RoutineBody = void (*)(Machine& m, void* context, Registers& r);
FarPtr RoutineEntry(Machine& m, EntryKind kind, RoutineBody body, void* context);

// The program's run-time: its heap and error stop (common/program_runtime.hpp).
Runtime& ProgramRuntime(Machine& m);
// A block in the data segment, for state that is used through plain pointers (the decoder's
// work area); on DOS a DOS-heap block that the data segment reaches, on the host a heap block.
// Run-time error 203 when there is no room; the run-time's MemAvail counts it.
void* GetNearMem(Machine& m, uint16_t size);
void FreeNearMem(Machine& m, void* block, uint16_t size);
// The segment of real-mode memory for a buffer that a BIOS or driver call fills (the saved video
// state, the mouse driver's state). On DOS a block of DOS's memory, run-time error 203 when
// there is none; the host's virtual PC keeps it at the top of conventional memory, under the
// `below` paragraphs taken there before.
uint16_t BufferSegment(Machine& m, uint16_t paragraphs, uint16_t below);
// Procedures run in reverse order of installation on every way out: the normal end, Halt, and
// the run-time error stop.
using ExitProc = void (*)(Machine& m, void* context);
void AddExitProc(Machine& m, ExitProc proc, void* context);
// Ends the program with `code` after the exit procedures; callable from the keyboard routine.
[[noreturn]] void Halt(Machine& m, int code);
// The run-time error code while its exit procedures run, 0 on every other way out.
uint16_t ErrorCode(Machine& m);
// The text and CR LF to the standard output handle.
void WriteLn(Machine& m, std::string_view text);

// The full name of the file the program was started from (ParamStr(0)), cut at `room`
// characters; returns the length.
uint16_t OwnFileName(Machine& m, char* to, uint16_t room);
// The file the program was started from, read through DOS handles (INT 21h 3Dh read-only, 42h,
// 3Fh, 3Eh). Failures go to the run-time's pending I/O result; while one is pending every
// operation does nothing.
class OwnFile {
 public:
  explicit OwnFile(Machine& m);  // opens the file
  ~OwnFile();                    // closes it when still open, ignoring errors
  OwnFile(const OwnFile&) = delete;
  OwnFile& operator=(const OwnFile&) = delete;

  void Seek(uint32_t offset);
  // With `done` given, a short read is no error; without, it is error 100.
  void BlockRead(void* to, uint16_t count, uint16_t* done = nullptr);
  void Close();

 private:
#ifdef QUIRN_DOS
  Machine& m_;
  uint16_t handle_ = 0;
  bool open_ = false;
#else
  BinaryFile file_;
#endif
};
// The pending I/O result, read and cleared; read only; and the stop with a run-time error when
// one is pending.
uint16_t IOResult(Machine& m);
uint16_t PendingIOResult(Machine& m);
void CheckIO(Machine& m);

}  // namespace quirn::pc
