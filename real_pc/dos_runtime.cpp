/*
 * Runs the global constructors and ProgramMain, then ends the program through Halt, which calls
 * the exit procedures before the DOS exit call. RunError does the same but prints its message in
 * between. Both share the `ending` flag, so a call made while exit procedures are running goes
 * straight on to the end.
 */
#include "real_pc/dos_runtime.hpp"

#include "real_pc/interrupt_call.hpp"

extern "C" {
extern uint16_t dos_psp_segment;
extern uint16_t dos_data_segment;
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();
[[noreturn]] void DosStart();
}

namespace quirn::real_pc {

namespace {

struct InstalledExitProc {
  ExitProc proc;
  void* context;
};

constexpr int kMaxExitProcs = 8;
InstalledExitProc exit_procs[kMaxExitProcs];
int exit_proc_count = 0;
uint8_t error_code = 0;
bool ending = false;

[[noreturn]] void Terminate(uint8_t code) {
  Registers r;
  r.ax = static_cast<uint16_t>(0x4C00 | code);
  Interrupt(0x21, r);
  __builtin_unreachable();
}

// The count is read again on each pass, so a procedure added by an exit procedure is run as well.
void RunExitProcs() {
  while (exit_proc_count > 0) {
    // Taken off first: an exit procedure that ends the program does not run again.
    const InstalledExitProc p = exit_procs[--exit_proc_count];
    p.proc(p.context);
  }
}

void AppendHex4(char*& out, uint16_t v) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) *out++ = kHex[(v >> shift) & 0x0F];
}

// The digits come out lowest first and are copied back reversed: 203 is stored as 3, 0, 2.
void AppendDecimal(char*& out, unsigned v) {
  char digits[5];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) *out++ = digits[--n];
}

}  // namespace

void AddExitProc(ExitProc proc, void* context) {
  if (exit_proc_count < kMaxExitProcs) exit_procs[exit_proc_count++] = InstalledExitProc{proc, context};
}

void Halt(uint8_t code) {
  if (!ending) {
    ending = true;
    // Halt may be called from an interrupt routine, where interrupts are off; they are turned on
    // before the exit procedures run.
    asm volatile("sti");
    RunExitProcs();
  }
  Terminate(code);
}

void RunError(uint8_t code) {
  // The caller's address, as a segment of the program and an offset in it.
  const auto offset = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
  // Set before the exit procedures run, so that they can read it through ErrorCode.
  error_code = code;
  if (!ending) {
    ending = true;
    asm volatile("sti");
    RunExitProcs();
  }
  // The longest message, with a three-digit code, takes 33 characters.
  char line[40];
  char* out = line;
  for (const char* s = "Runtime error "; *s; ++s) *out++ = *s;
  AppendDecimal(out, code);
  for (const char* s = " at "; *s; ++s) *out++ = *s;
  AppendHex4(out, 0);
  *out++ = ':';
  AppendHex4(out, offset);
  *out++ = '.';
  *out++ = '\r';
  *out++ = '\n';
  WriteOut(line, static_cast<uint16_t>(out - line));
  Terminate(code);
}

uint8_t ErrorCode() { return error_code; }

uint16_t PspSegment() { return dos_psp_segment; }
uint16_t DataSegment() { return dos_data_segment; }

void WriteOut(const char* text, uint16_t length) {
  Registers r;
  r.ax = 0x4000;
  r.bx = 1;
  r.cx = length;
  r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(text));
  r.ds = dos_data_segment;
  Interrupt(0x21, r);
}

void WriteOut(const char* text) {
  uint16_t n = 0;
  while (text[n] != 0) ++n;
  WriteOut(text, n);
}

}  // namespace quirn::real_pc

extern "C" void DosStart() {
  // Constructors must run before ProgramMain uses global objects. The main routine's result is cut
  // to its low byte, so 256 ends as exit code 0.
  for (auto* f = __init_array_start; f != __init_array_end; ++f) (*f)();
  quirn::real_pc::Halt(static_cast<uint8_t>(quirn::real_pc::ProgramMain()));
}
