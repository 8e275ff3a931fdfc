#include "tools/command_com/command_com.hpp"

#include "platform/dos/dos_path.hpp"
#include "platform/dos/environment_block.hpp"
#include "platform/machine.hpp"
#include "platform/dos/dos_kernel.hpp"

namespace quirn::command_com {

namespace {

bool IsFile(Machine& m, const std::string& path) {
  uint8_t attr = 0;
  return m.dos.GetAttributes(path, attr) == dos::kOk && !(attr & dos::kAttrDirectory);
}

// The name with its own extension, or the first of .COM, .EXE, .BAT that exists.
Kind TryName(Machine& m, const std::string& base, bool has_extension, std::string& path) {
  if (has_extension) {
    if (!IsFile(m, base)) return Kind::kNotFound;
    path = base;
    return dos::UpperAscii(base).ends_with(".BAT") ? Kind::kBatch : Kind::kProgram;
  }
  for (const char* ext : {".COM", ".EXE", ".BAT"}) {
    if (!IsFile(m, base + ext)) continue;
    path = base + ext;
    return std::string(ext) == ".BAT" ? Kind::kBatch : Kind::kProgram;
  }
  return Kind::kNotFound;
}

// A tail whose arguments come back whole, byte for byte, when it is split again.
std::string JoinArgs(const std::vector<std::string>& args) {
  std::string tail;
  for (const std::string& a : args) {
    tail += ' ';
    // An empty argument needs its quotes too, or it is not there when the tail is split.
    if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) {
      tail += a;
      continue;
    }
    tail += '"';
    for (const char c : a) tail += c == '"' ? std::string("\"\"") : std::string(1, c);
    tail += '"';
  }
  return tail;
}

int Outcome(Machine& m, uint16_t err) {
  if (err != dos::kOk) {
    m.runtime.WriteLn(err == dos::kFileNotFound || err == dos::kPathNotFound ? "Bad command or file name"
                                                                             : "Cannot run the program, error " +
                                                                                   std::to_string(err));
    return 1;
  }
  const uint16_t code = m.kernel.ReturnCode();
  // A child ended by a signal carries no exit code; say so as a shell does for Ctrl-C.
  if ((code >> 8) == static_cast<uint8_t>(dos::Termination::kCtrlC)) return 130;
  return code & 0xFF;
}

}  // namespace

Kind ResolveProgram(Machine& m, const std::string& name, std::string& path) {
  const size_t cut = name.find_last_of("\\/:");
  const std::string last = name.substr(cut == std::string::npos ? 0 : cut + 1);
  const bool has_extension = last.find('.') != std::string::npos;
  if (last.empty()) return Kind::kNotFound;
  if (const Kind k = TryName(m, name, has_extension, path); k != Kind::kNotFound) return k;
  if (cut != std::string::npos) return Kind::kNotFound;  // a name with a folder is not searched for
  for (std::string dir : dos::SplitList(m.runtime.GetEnv("PATH").value_or(""), ';')) {
    if (!dos::IsSeparator(dir.back())) dir += '\\';
    if (const Kind k = TryName(m, dir + name, has_extension, path); k != Kind::kNotFound) return k;
  }
  return Kind::kNotFound;
}

int CommandComMain(Machine& m, const std::vector<std::string>& args) {
  dos::ExecRequest req;
  // Options of its own before /C (such as an environment size from COMSPEC) mean nothing here.
  size_t c = 0;
  while (c < args.size() && args[c].starts_with('/') && dos::UpperAscii(args[c].substr(0, 2)) != "/C") ++c;
  if (c == args.size() || dos::UpperAscii(args[c].substr(0, 2)) != "/C") {
    const std::string shell = m.runtime.GetEnv("SHELL").value_or("");
    return Outcome(m, m.kernel.ExecHost(shell.empty() ? "/bin/sh" : shell, req));
  }
  std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(c) + 1, args.end());
  std::string name = args[c].substr(2);
  if (name.empty()) {
    if (rest.empty()) return 0;
    name = rest.front();
    rest.erase(rest.begin());
  }
  std::string path;
  const Kind kind = ResolveProgram(m, name, path);
  if (kind == Kind::kNotFound) return Outcome(m, dos::kFileNotFound);
  if (kind == Kind::kBatch) {
    std::string host;
    if (const uint16_t err = m.dos.HostPath(path, host)) return Outcome(m, err);
    rest.insert(rest.begin(), host);
    req.tail = JoinArgs(rest);
    return Outcome(m, m.kernel.ExecHost("/bin/sh", req));
  }
  req.program = path;
  req.tail = JoinArgs(rest);
  return Outcome(m, m.kernel.Exec(req));
}

}  // namespace quirn::command_com
