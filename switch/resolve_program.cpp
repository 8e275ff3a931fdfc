#include "common/string_helpers.hpp"
#include "switch/image_layout.hpp"
#include "switch/check_path.hpp"
#include "switch/redirection.hpp"
#include "switch/switcher.hpp"

namespace quirn::switcher {

namespace {
constexpr size_t kMaxCandidate = 81;
constexpr size_t kMaxShellOptions = 128;

void SkipBlanks(ShortString& s) {
  size_t n = 0;
  while (n < s.Length() && (s.At(n + 1) == ' ' || s.At(n + 1) == '\t')) ++n;
  s.Delete(1, n);
}
}  // namespace

ShortString GetEnvValue(Switcher& s, const ShortString& name) {
  const Memory& mem = s.m.memory;
  ShortString key = UpperCaseCopy(name);
  if (key.Length() > 31) key.SetLength(31);
  // With "=" in the key, "TMP" cannot match an entry such as "TMPDIR=". The block is a row of
  // zero-ended strings closed by an empty one.
  key.Append('=');
  FarPtr p{mem.Read16(s.dos.At(layout::kEnvSegment)), 0};
  for (;;) {
    const std::string entry = ReadAsciiz(mem, p, 32768);
    if (entry.empty()) return ShortString();
    if (entry.starts_with(key.View())) return ShortString(std::string_view(entry).substr(key.Length()));
    p = p + static_cast<uint16_t>(entry.size() + 1);
    if (p.off < entry.size() + 1) return ShortString();  // ran off the segment
  }
}

// Mode 2 asks for reading and writing, so a file that refuses writing counts as one that does not
// open.
bool FileOpens(Switcher& s, const ShortString& path) {
  uint16_t handle = 0;
  if (s.dos.Open(path, 2, handle) != 0) return false;
  s.dos.Close(handle);
  return true;
}

// The order decides between files of the same name: .COM comes before .EXE and .BAT. Without a
// match the path stays as it was.
int TryExtensions(Switcher& s, ShortString& path) {
  static constexpr std::string_view kExtensions[] = {".COM", ".EXE", ".BAT"};
  for (int i = 0; i < 3; ++i) {
    ShortString candidate = path + kExtensions[i];
    if (candidate.Length() > kMaxCandidate) candidate.SetLength(kMaxCandidate);
    if (FileOpens(s, candidate)) {
      path = candidate;
      return i == 2 ? 2 : 1;
    }
  }
  return 0;
}

int ResolveProgram(Switcher& s, ShortString& name) {
  if (name.Empty()) return s.run.ShellPath.Empty() ? -7 : 3;
  PathParts parts;
  const int flags = CheckPath(s, name, parts, name);
  if (flags < 0) return flags;
  if ((flags & kWildcards) || !(flags & kHasName)) return -3;

  const ShortString extension = UpperCaseCopy(parts.extension);
  const bool has_extension = flags & kHasExtension;
  const int kind = extension == ".BAT" ? 2 : 1;
  int result = has_extension ? ((flags & kFileExists) ? kind : 0) : TryExtensions(s, name);
  // A name with a drive or directory means that place alone; PATH is searched only for bare names.
  if (result != 0 || (flags & (kHasDrive | kHasDirectory))) return result;

  const ShortString path_value = GetEnvValue(s, "PATH");
  std::string_view path_list = path_value.View();
  while (!path_list.empty()) {
    const size_t semi = path_list.find(';');
    const std::string_view element = path_list.substr(0, semi);
    path_list.remove_prefix(semi == std::string_view::npos ? path_list.size() : semi + 1);
    if (element.empty()) continue;
    ShortString candidate(element);
    if (element.back() != '/' && element.back() != '\\') candidate.Append('\\');
    candidate.Append(parts.name);
    candidate.Append(extension);
    PathParts found_parts;
    const int found = CheckPath(s, candidate, found_parts, candidate);
    // A PATH element that fails the check is passed over, so one bad entry does not end the
    // search.
    if (found < 0) continue;
    if (has_extension) {
      if (found & kFileExists) result = kind;
    } else {
      result = TryExtensions(s, candidate);
    }
    if (result != 0) {
      // The caller's name changes only on a hit, to the full path of the file found.
      name = candidate;
      return result;
    }
  }
  return result;
}

void FindCommandProcessor(Switcher& s) {
  RunModule& run = s.run;
  // A path that is already set is kept, together with its options.
  if (!run.ShellPath.Empty()) return;
  run.ShellPath = GetEnvValue(s, "COMSPEC");
  run.ShellOptions = ShortString();
  int kind = 0;
  if (!run.ShellPath.Empty()) {
    SkipBlanks(run.ShellPath);
    const std::string_view v = run.ShellPath.View();
    for (size_t i = 0; i < v.size(); ++i) {
      if (!IsDelimiter(v[i])) continue;
      // The first delimiter ends the path, and the rest becomes options with a blank at the end:
      // "C:\COMMAND.COM /E:512" gives "C:\COMMAND.COM" and "/E:512 ". The options are copied
      // before SetLength shortens the text they come from.
      ShortString options(v.substr(i, kMaxShellOptions));
      SkipBlanks(options);
      if (!options.Empty()) options.Append(' ');
      run.ShellOptions = options;
      run.ShellPath.SetLength(i);
      break;
    }
    // If nothing is left of the path, ResolveProgram sees both an empty name and an empty
    // ShellPath and returns -7, which leads to the fallback below.
    kind = ResolveProgram(s, run.ShellPath);
  }
  // A COMSPEC that names nothing usable, malformed or missing alike, falls back to COMMAND.COM.
  if (kind <= 0) {
    run.ShellPath = ShortString("COMMAND.COM");
    run.ShellOptions = ShortString();
    if (ResolveProgram(s, run.ShellPath) <= 0) run.ShellPath = ShortString();
  }
}

}  // namespace quirn::switcher
