#pragma once
// The program's run on DOS: start-up, exit procedures, the end of the program and the
// run-time error stop.
#include <cstdint>

namespace quirn::real_pc {

// The program's main routine; DosStart (called by the start-up code) runs it and ends the
// program with its result.
int ProgramMain();

using ExitProc = void (*)(void* context);
// Exit procedures run once, the last installed first, at every end of the program: a normal
// end, Halt (also from an interrupt routine) and a run-time error stop.
void AddExitProc(ExitProc proc, void* context);
[[noreturn]] void Halt(uint8_t code);
// "Runtime error <code> at SSSS:OOOO." after the exit procedures; the exit code is `code`.
[[noreturn]] void RunError(uint8_t code);
// The error code a run-time error stop ends with, 0 at every other end (for exit procedures).
uint8_t ErrorCode();

uint16_t PspSegment();
uint16_t DataSegment();

// Bytes to standard output (handle 1) through DOS.
void WriteOut(const char* text, uint16_t length);
void WriteOut(const char* text);

}  // namespace quirn::real_pc
