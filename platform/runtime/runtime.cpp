#include "platform/runtime/runtime.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <unistd.h>

#include "platform/dos/environment_block.hpp"
#include "platform/machine.hpp"
#include "platform/dos/dos_kernel.hpp"
#include "platform/runtime/terminate_message.hpp"

extern char** environ;

namespace quirn {

namespace {

// The name DOS 4+ keeps in a program's memory control block: the file name without extension.
std::string McbName(const std::string& dos_path) {
  std::string name = dos_path.substr(dos_path.find_last_of('\\') + 1);
  name = name.substr(0, name.find('.'));
  return name.substr(0, 8);
}

bool NameIs(std::string_view entry, const std::string& name) {
  if (entry.size() <= name.size() || entry[name.size()] != '=') return false;
  for (size_t i = 0; i < name.size(); ++i) {
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    if (up(entry[i]) != up(name[i])) return false;
  }
  return true;
}

// The command processor the environment names when the host names none: beside the program,
// else the one this build made.
std::string CommandProcessor(const std::string& host_program_path) {
  const size_t slash = host_program_path.find_last_of('/');
  if (slash != std::string::npos) {
    const std::string beside = host_program_path.substr(0, slash + 1) + "COMMAND.COM";
    if (::access(beside.c_str(), X_OK) == 0) return beside;
  }
  return QUIRN_COMMAND_COM;
}

}  // namespace

Runtime::Runtime(Machine& m, std::vector<std::string> args, const std::string& host_program_path,
                 uint16_t program_paragraphs)
    : m_(m), args_(std::move(args)), heap_(m.settings.HeapSize()) {
  program_path_ = host_program_path.empty() ? std::string() : m_.dos.DosNameOfHost(host_program_path);
  host_program_path_ = host_program_path;
  BuildPspAndEnvironment(program_paragraphs);
}

std::string Runtime::ParamStr(size_t i) const {
  if (i == 0) return program_path_;
  return i <= args_.size() ? args_[i - 1] : std::string();
}

// Lays out conventional memory as DOS leaves it for a started program: the environment block
// at the bottom of the chain, then the program's block beginning with its PSP, as large as the
// program asks (by default all the rest).
void Runtime::BuildPspAndEnvironment(uint16_t program_paragraphs) {
  Memory& mem = m_.memory;
  dos::McbChain& blocks = m_.kernel.blocks();
  std::vector<std::string> host_env;
  for (char** e = environ; e && *e; ++e) host_env.emplace_back(*e);
  const std::string env = dos::EnvironmentBlockBytes(
      dos::DosEnvironment(m_.dos, m_.settings, host_env, CommandProcessor(host_program_path_)), program_path_);

  const auto env_paragraphs = static_cast<uint16_t>((env.size() + 15) / 16);
  uint16_t env_seg = 0, largest = 0;
  blocks.Allocate(env_paragraphs, dos::McbChain::kDosOwner, env_seg, largest);
  uint16_t paragraphs = 0;
  if (program_paragraphs == 0 || blocks.Allocate(program_paragraphs, dos::McbChain::kDosOwner, psp_segment_, largest))
    blocks.AllocateLargest(dos::McbChain::kDosOwner, psp_segment_, paragraphs);
  else
    paragraphs = program_paragraphs;
  const auto env_mcb = static_cast<uint16_t>(env_seg - 1);
  const auto own_mcb = static_cast<uint16_t>(psp_segment_ - 1);
  dos::McbChain::WriteMcb(mem, env_mcb, 'M', psp_segment_, env_paragraphs);
  dos::McbChain::WriteMcb(mem, own_mcb, static_cast<char>(mem.Read8(FarPtr{own_mcb, 0})), psp_segment_, paragraphs);
  dos::McbChain::WriteName(mem, own_mcb, McbName(program_path_));
  mem.WriteBlock(FarPtr{env_seg, 0}, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(env.data()), env.size()));

  std::string tail;
  for (const auto& a : args_) tail += " " + a;
  // Started from the host: it is its own parent, as the first command processor is.
  m_.kernel.BuildPsp(psp_segment_, static_cast<uint16_t>(psp_segment_ + paragraphs), env_seg, psp_segment_, tail);
  const FarPtr psp{psp_segment_, 0};
  for (uint16_t h = 0; h < 5; ++h) mem.Write8(psp + static_cast<uint16_t>(dos::Psp::kHandleTable + h), static_cast<uint8_t>(h));
  m_.kernel.set_dta(psp + dos::Psp::kCommandTail);
  m_.kernel.SetCurrentPsp(psp_segment_);
}

uint16_t Runtime::EnvSegment() const { return m_.memory.Read16(FarPtr{psp_segment_, dos::Psp::kEnvironment}); }

std::optional<std::string> Runtime::GetEnv(const std::string& name) const {
  const uint16_t seg = EnvSegment();
  if (seg == 0) return std::nullopt;
  for (const std::string& entry : dos::ReadEnvironmentStrings(m_.memory, seg))
    if (NameIs(entry, name)) return entry.substr(name.size() + 1);
  return std::nullopt;
}

void* Runtime::GetMem(uint32_t size, std::source_location loc) {
  void* block = heap_.Allocate(size);
  if (!block) {
    failure_ = Failure{203, {}, {}, size};
    RunError(203, loc);
  }
  return block;
}

void Runtime::CheckIO(std::source_location loc) {
  const uint16_t r = IOResult();
  if (r != 0) RunError(r, loc);
}

void Runtime::RunExitProcs() {
  while (!exit_procs_.empty()) {
    auto proc = std::move(exit_procs_.back());
    exit_procs_.pop_back();
    // An exit procedure that halts ends only itself; the others still run. Out of host
    // memory in one ends the process: the program's own stop is behind it.
    int code = 0;
    RunUntilHalt(proc, code);
  }
}

bool Runtime::WriteOutput(std::string_view text) {
  uint32_t done = 0;
  const uint16_t err =
      m_.dos.Write(1, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), done);
  return err == 0 && done == text.size();
}

void Runtime::Write(std::string_view text) {
  if (!WriteOutput(text)) {
    failure_ = Failure{101, {}, "standard output", 0};
    RunError(101);
  }
}

void Runtime::WriteLn(std::string_view text) {
  Write(text);
  Write("\r\n");
}

// Halt and RunUntilHalt: at the end, once with exceptions and once without.

std::string Runtime::ErrorLocation(std::source_location loc) {
  std::string_view file = loc.file_name();
  file = file.substr(file.find_last_of('/') + 1);
  uint32_t h = 2166136261u;
  for (char c : file) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  const auto seg = static_cast<uint16_t>((h >> 16) ^ (h & 0xFFFF));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X:%04X", seg, static_cast<unsigned>(loc.line() & 0xFFFF));
  return buf;
}

void Runtime::RunError(uint16_t code, std::source_location loc) {
  const char* trace = std::getenv("QUIRN_TRACE_ERRORS");
  if (trace && std::strcmp(trace, "1") == 0)
    std::fprintf(stderr, "run-time error %u raised at %s:%u (%s)\n", code, loc.file_name(),
                 static_cast<unsigned>(loc.line()), loc.function_name());
  // Written once the exit procedures have run, so that a program's own last words (and the
  // screen it gives back) come before it.
  if (error_code_ == 0) {
    error_code_ = code;
    error_report_ = "Runtime error " + std::to_string(code) + " at " + ErrorLocation(loc) + ".\r\n";
    error_explanation_ = ErrorExplanation(code);
  }
  Halt(code);
}

namespace {

std::string_view ErrorMeaning(uint16_t code) {
  switch (code) {
    case 1: return "invalid function";
    case 2: return "file not found";
    case 3: return "path not found";
    case 4: return "too many open files";
    case 5: return "access denied";
    case 6: return "invalid handle";
    case 8: return "not enough memory";
    case 12: return "invalid access code";
    case 15: return "invalid drive";
    case 18: return "no more files";
    case 21: return "drive not ready";
    case 29: return "write fault";
    case 30: return "read fault";
    case 80: return "file exists";
    case 100: return "read error (the file ended early)";
    case 101: return "write error (the disk is full or the device gone)";
    case 102: return "file not assigned";
    case 103: return "file not open";
    case 203: return "not enough memory";
    default: return "error";
  }
}

}  // namespace

// Where a DOS name leads on the host; for a name in a folder that does not exist, the part that
// does exist followed by the rest as given.
std::string Runtime::HostPathOf(const std::string& dos_name) const {
  std::string host;
  if (m_.dos.HostPath(dos_name, host) == 0 || !host.empty()) return host;
  std::string full;
  if (m_.dos.FullPath(dos_name, full) != 0) return {};
  std::string rest;
  for (size_t cut = full.find_last_of('\\'); cut != std::string::npos && cut > 0;
       cut = full.find_last_of('\\', cut - 1)) {
    const std::string parent = full.substr(0, cut);
    rest = full.substr(cut);
    if (m_.dos.HostPath(parent.size() == 2 ? parent + "\\" : parent, host) == 0) {
      for (char& c : rest) c = c == '\\' ? '/' : c;
      if (!host.empty() && host.back() == '/') host.pop_back();
      return host + rest;
    }
  }
  return {};
}

std::string Runtime::ErrorExplanation(uint16_t code) const {
  std::string line = host_program_path_.substr(host_program_path_.find_last_of('/') + 1);
  if (line.empty()) line = "program";
  line += ": ";
  if (failure_.code == code) {
    if (!failure_.dos_name.empty()) {
      const std::string host = HostPathOf(failure_.dos_name);
      line += failure_.dos_name + (host.empty() ? "" : " (" + host + ")") + ": ";
    } else if (!failure_.device.empty()) {
      line += failure_.device + ": ";
    } else if (failure_.bytes != 0) {
      line += "a memory request of " + std::to_string(failure_.bytes) + " bytes: ";
    }
  }
  line += std::string(ErrorMeaning(code));
  line += code < 100 ? " (DOS error " : " (run-time error ";
  line += std::to_string(code) + ")";
  return line;
}

void Runtime::WritePendingErrorReport() {
  // The report itself may fail to reach a full device; the exit code still tells.
  if (!error_report_.empty()) WriteOutput(error_report_);
  if (!error_explanation_.empty()) std::fprintf(stderr, "%s\n", error_explanation_.c_str());
  error_report_.clear();
  error_explanation_.clear();
  error_code_ = 0;
}

int RunProgram(Machine& m, const ProgramMain& main_routine) {
  if (!m.Start()) return Machine::kStartFailureExitCode;
  int code = 0;
  const auto main_part = [&] { code = main_routine(m, m.runtime.Args()); };
  // Out of host memory in the main routine is the heap's run-time error stop. Its report names
  // this place as another stop names its call; the line is part of the location it shows,
  // so this one stays on the line it always had.
  const std::source_location out_of_memory_at = std::source_location::current();
  m.runtime.RunUntilHalt(main_part, code, &out_of_memory_at);
  // Asked to end while its child ran: the program ends as the signal would have ended it.
  if (const int sig = m.kernel.EndingSignal()) code = 128 + sig;
  m.runtime.RunExitProcs();
  // The terminal is the user's again before the error report is written to it.
  m.ReleaseDisplay();
  m.runtime.WritePendingErrorReport();
  m.console.Flush();
  return code & 0xFF;
}

#if __cpp_exceptions

bool Runtime::RunUntilHalt(FunctionRef<void()> body, int& code, const std::source_location* out_of_memory_at) {
  try {
    try {
      body();
    } catch (const std::bad_alloc&) {
      if (!out_of_memory_at) throw;
      RunError(203, *out_of_memory_at);
    }
  } catch (const ProgramExit& e) {
    code = e.code;
    return false;
  }
  return true;
}

void Runtime::Halt(int code) { throw ProgramExit{code}; }

void Runtime::OutOfHostMemory() { throw std::bad_alloc(); }

#else

// Without exceptions Halt jumps back to the innermost RunUntilHalt. The frames it leaves lose
// their destructors, which would give back host memory, heap blocks and open files: the end of
// the process gives them back, and no lock is held across a call into the program. The one
// state they would restore, that of the interrupt routines left, is restored here.
struct Runtime::HaltPoint {
  std::jmp_buf at;
  HaltPoint* outer;
  const std::source_location* out_of_memory_at;
};

namespace {
// The runtime whose RunUntilHalt runs on this thread, for operator new.
thread_local Runtime* t_running = nullptr;
}  // namespace

bool Runtime::RunUntilHalt(FunctionRef<void()> body, int& code, const std::source_location* out_of_memory_at) {
  HaltPoint point;
  point.outer = halt_point_;
  point.out_of_memory_at = out_of_memory_at;
  Runtime* const outer_running = t_running;
  const uint16_t routines = m_.RunningRoutines();
  halt_point_ = &point;
  t_running = this;
  if (setjmp(point.at) == 0) {
    body();
    halt_point_ = point.outer;
    t_running = outer_running;
    return true;
  }
  halt_point_ = point.outer;
  t_running = outer_running;
  m_.LeaveRoutinesSince(routines);
  code = halt_code_;
  return false;
}

void Runtime::Halt(int code) {
  if (!halt_point_) TerminateAsUncaught(nullptr);
  halt_code_ = code;
  std::longjmp(halt_point_->at, 1);
}

void Runtime::OutOfHostMemory() {
  Runtime* const r = t_running;
  if (!r || !r->halt_point_->out_of_memory_at) TerminateAsUncaught("std::bad_alloc");
  r->RunError(203, *r->halt_point_->out_of_memory_at);
}

#endif

}  // namespace quirn
