#pragma once
// The run-time support of a program: start-up (command line, own path, PSP and environment
// block in memory), the heap, the I/O result of the file layer, exit procedures and the ways
// out (normal end, halt, run-time error stop).
#include <cstdint>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "platform/function_ref.hpp"
#include "platform/runtime/heap.hpp"

namespace quirn {

class Machine;

// Thrown to end the program; RunUntilHalt catches it. Nothing else is thrown across programs.
// (Built without exceptions, as the viewer module is, Halt jumps back to RunUntilHalt instead.)
struct ProgramExit {
  int code;
};

class Runtime {
 public:
  // `program_paragraphs`: the size of the program's block (PSP included); 0 = all free memory.
  Runtime(Machine& m, std::vector<std::string> args, const std::string& host_program_path,
          uint16_t program_paragraphs = 0);

  // ParamCount / ParamStr: the program's own full path in DOS form is ParamStr(0).
  size_t ParamCount() const { return args_.size(); }
  std::string ParamStr(size_t i) const;
  const std::vector<std::string>& Args() const { return args_; }
  const std::string& ProgramPath() const { return program_path_; }
  // The same file as the host names it.
  const std::string& HostProgramPath() const { return host_program_path_; }

  uint16_t PspSegment() const { return psp_segment_; }
  // The environment block the PSP names (0 after the program has freed it).
  uint16_t EnvSegment() const;
  // Looks the variable up in the environment block in memory (name compared without regard
  // to case).
  std::optional<std::string> GetEnv(const std::string& name) const;

  Heap& heap() { return heap_; }
  // Takes a block or ends the program with run-time error 203, as GetMem does.
  void* GetMem(uint32_t size, std::source_location loc = std::source_location::current());
  void FreeMem(void* block, uint32_t size) { heap_.Release(block, size); }

  // The file layer's pending I/O result: set by the first failing operation, read and cleared
  // by IOResult. While it is not 0, further file operations do nothing.
  uint16_t IOResult() {
    const uint16_t r = in_out_res_;
    in_out_res_ = 0;
    return r;
  }
  uint16_t PendingIOResult() const { return in_out_res_; }
  // `dos_name` is the file the failing operation was on: a run-time error stop with this code
  // names it on the host's standard error.
  void SetIOResult(uint16_t code, std::string_view dos_name = {}) {
    if (in_out_res_ != 0) return;
    in_out_res_ = code;
    failure_ = Failure{code, std::string(dos_name), {}, 0};
  }
  // Ends the program with a run-time error when an I/O result is pending (checked I/O).
  void CheckIO(std::source_location loc = std::source_location::current());
  // The access code with which existing files are opened (0 read, 1 write, 2 read/write).
  uint8_t file_mode = 2;

  // Exit procedures run in reverse order of installation on every way out.
  void AddExitProc(std::function<void()> proc) { exit_procs_.push_back(std::move(proc)); }
  void RunExitProcs();
  // The code of the run-time error stop under way, 0 on every other way out: exit procedures
  // tell by it that they run after a failure. The stop's report is written after them.
  uint16_t ErrorCode() const { return error_code_; }
  void WritePendingErrorReport();
  // The line a run-time error stop writes to the host's standard error besides its console
  // line: the program, what failed (the file, by its DOS name and host path, or the memory
  // request) and what the code means.
  std::string ErrorExplanation(uint16_t code) const;

  // Writes text to the standard output handle, as Write and WriteLn do (line end CR LF). A
  // write that does not arrive whole (a redirection to a full disk) is run-time error 101.
  void Write(std::string_view text);
  void WriteLn(std::string_view text = {});

  [[noreturn]] void Halt(int code);
  // Runs `body` to its end (true) or to a Halt inside it (false, `code` the halt's exit code).
  // With `out_of_memory_at`, the host running out of memory inside is the heap's run-time error
  // stop at that location; without, it ends the process as an uncaught failure does.
  bool RunUntilHalt(FunctionRef<void()> body, int& code, const std::source_location* out_of_memory_at = nullptr);
  // The stop for the host's memory running out, where a RunUntilHalt names one; else the
  // process ends with the C++ runtime's message. For a build without exceptions.
  [[noreturn]] static void OutOfHostMemory();
  // The run-time error stop: "Runtime error <code> at SSSS:OOOO." and exit code <code>. The
  // location names the failing call: the segment is a hash of its source file, the offset its
  // line; QUIRN_TRACE_ERRORS=1 prints the file and line to the host's standard error as well.
  [[noreturn]] void RunError(uint16_t code, std::source_location loc = std::source_location::current());
  static std::string ErrorLocation(std::source_location loc);

 private:
  void BuildPspAndEnvironment(uint16_t program_paragraphs);
  std::string HostPathOf(const std::string& dos_name) const;
  bool WriteOutput(std::string_view text);
  struct HaltPoint;

  Machine& m_;
  std::vector<std::string> args_;
  std::string program_path_;
  std::string host_program_path_;
  uint16_t psp_segment_ = 0;
  Heap heap_;
  uint16_t in_out_res_ = 0;
  std::vector<std::function<void()>> exit_procs_;
  uint16_t error_code_ = 0;
  std::string error_report_;
  std::string error_explanation_;
  HaltPoint* halt_point_ = nullptr;  // the innermost RunUntilHalt, in a build without exceptions
  int halt_code_ = 0;
  // The last failure seen: a file operation's, or a memory request's (`bytes`).
  struct Failure {
    uint16_t code = 0;
    std::string dos_name;
    std::string device;
    uint32_t bytes = 0;
  } failure_;
};

// Runs a program's main routine: returns its exit code, or the code it ended with through
// Halt or a run-time error; 128 + the signal's number when an ending signal came while a child
// ran (DosKernel::EndingSignal). Exit procedures have run and standard output is flushed.
using ProgramMain = std::function<int(Machine&, const std::vector<std::string>&)>;
int RunProgram(Machine& m, const ProgramMain& main_routine);

}  // namespace quirn
