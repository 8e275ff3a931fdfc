#include "platform/runtime/runtime.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "platform/machine.hpp"

extern char** environ;

namespace quirn {

namespace {

constexpr uint16_t kTopOfMemory = 0xA000;
constexpr uint16_t kMaxEnvBytes = 32768;

void WriteMcb(Memory& mem, uint16_t seg, char type, uint16_t owner, uint16_t paragraphs, std::string_view name) {
  const FarPtr p{seg, 0};
  mem.Write8(p, static_cast<uint8_t>(type));
  mem.Write16(p + 1, owner);
  mem.Write16(p + 3, paragraphs);
  for (uint16_t i = 0; i < 8; ++i)
    mem.Write8(p + static_cast<uint16_t>(8 + i), i < name.size() ? static_cast<uint8_t>(name[i]) : uint8_t{0});
}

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

}  // namespace

Runtime::Runtime(Machine& m, std::vector<std::string> args, const std::string& host_program_path)
    : m_(m), args_(std::move(args)), heap_(m.settings.HeapSize()) {
  program_path_ = host_program_path.empty() ? std::string() : m_.dos.DosNameOfHost(host_program_path);
  BuildPspAndEnvironment();
}

std::string Runtime::ParamStr(size_t i) const {
  if (i == 0) return program_path_;
  return i <= args_.size() ? args_[i - 1] : std::string();
}

// Lays out conventional memory as DOS leaves it for a started program: the environment block
// with its memory control block, then the program's block beginning with its PSP and reaching
// to the top of conventional memory.
void Runtime::BuildPspAndEnvironment() {
  Memory& mem = m_.memory;
  std::string env;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    if (entry.compare(0, 5, "PATH=") == 0) {
      std::string dos_path;
      std::string_view rest = std::string_view(entry).substr(5);
      while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string dir(rest.substr(0, colon));
        if (!dir.empty() && dir[0] == '/') {
          if (!dos_path.empty()) dos_path += ';';
          dos_path += m_.dos.DosNameOfHost(dir);
        }
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
      }
      entry = "PATH=" + dos_path;
    }
    if (env.size() + entry.size() + 1 + 3 + program_path_.size() + 1 > kMaxEnvBytes) continue;
    env += entry;
    env += '\0';
  }
  env += '\0';
  env += '\x01';
  env += '\0';
  env += program_path_;
  env += '\0';

  const auto env_paragraphs = static_cast<uint16_t>((env.size() + 15) / 16);
  const uint16_t env_mcb = kEnvSegment - 1;
  psp_segment_ = static_cast<uint16_t>(kEnvSegment + env_paragraphs + 1);
  const std::string name = McbName(program_path_);
  WriteMcb(mem, env_mcb, 'M', psp_segment_, env_paragraphs, "");
  mem.WriteBlock(FarPtr{kEnvSegment, 0},
                 std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(env.data()), env.size()));
  const auto prog_paragraphs = static_cast<uint16_t>(kTopOfMemory - psp_segment_);
  WriteMcb(mem, static_cast<uint16_t>(psp_segment_ - 1), 'Z', psp_segment_, prog_paragraphs, name);

  const FarPtr psp{psp_segment_, 0};
  mem.Write16(psp, 0x20CD);  // INT 20h
  mem.Write16(psp + 0x02, kTopOfMemory);
  mem.Write16(psp + 0x16, psp_segment_);  // its own parent: started from the host
  for (uint16_t i = 0; i < 20; ++i) mem.Write8(psp + static_cast<uint16_t>(0x18 + i), i < 3 ? static_cast<uint8_t>(i) : uint8_t{0xFF});
  mem.Write16(psp + 0x2C, kEnvSegment);
  mem.Write16(psp + 0x32, 20);
  mem.Write32(psp + 0x34, FarPtr{psp_segment_, 0x18}.Packed());
  std::string tail;
  for (const auto& a : args_) tail += " " + a;
  if (tail.size() > 126) tail.resize(126);
  mem.Write8(psp + 0x80, static_cast<uint8_t>(tail.size()));
  mem.WriteBlock(psp + 0x81, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(tail.data()), tail.size()));
  mem.Write8(psp + static_cast<uint16_t>(0x81 + tail.size()), 0x0D);
}

std::optional<std::string> Runtime::GetEnv(const std::string& name) const {
  FarPtr p{kEnvSegment, 0};
  for (;;) {
    std::string entry;
    for (uint8_t c; (c = m_.memory.Read8(p)) != 0; p = p + 1) entry += static_cast<char>(c);
    p = p + 1;
    if (entry.empty()) return std::nullopt;
    if (NameIs(entry, name)) return entry.substr(name.size() + 1);
    if (p.off == 0) return std::nullopt;  // ran off the segment: no terminator
  }
}

void* Runtime::GetMem(uint32_t size, std::source_location loc) {
  void* block = heap_.Allocate(size);
  if (!block) RunError(203, loc);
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
    try {
      proc();
    } catch (const ProgramExit&) {
      // An exit procedure that halts ends only itself; the others still run.
    }
  }
}

bool Runtime::WriteOutput(std::string_view text) {
  uint32_t done = 0;
  const uint16_t err =
      m_.dos.Write(1, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), done);
  return err == 0 && done == text.size();
}

void Runtime::Write(std::string_view text) {
  if (!WriteOutput(text)) RunError(101);
}

void Runtime::WriteLn(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void Runtime::Halt(int code) { throw ProgramExit{code}; }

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
  // The report itself may fail to reach a full device; the exit code still tells.
  WriteOutput("Runtime error " + std::to_string(code) + " at " + ErrorLocation(loc) + ".\r\n");
  Halt(code);
}

int RunProgram(Machine& m, const ProgramMain& main_routine) {
  if (!m.Start()) return Machine::kStartFailureExitCode;
  int code = 0;
  try {
    try {
      code = main_routine(m, m.runtime.Args());
    } catch (const std::bad_alloc&) {
      m.runtime.RunError(203);
    }
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  m.runtime.RunExitProcs();
  m.console.Flush();
  return code & 0xFF;
}

}  // namespace quirn
