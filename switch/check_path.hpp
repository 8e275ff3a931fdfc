#pragma once
// Checking and canonicalising DOS paths, and finding the program and the command processor.
#include <cstdint>

#include "common/short_string.hpp"

namespace quirn::switcher {

struct Switcher;

enum PathFlag : uint16_t {
  kWildcards = 0x0001,
  kHasExtension = 0x0002,
  kHasName = 0x0004,
  kHasDirectory = 0x0008,
  kHasDrive = 0x0010,
  kFileExists = 0x0020,
  kAttrReadOnly = 0x0100,
  kAttrDirectory = 0x1000,
};

struct PathParts {
  ShortString drive, directory, name, extension;
};

constexpr size_t kMaxDirectoryPart = 66;

// PathFlags, or -1 (no current directory: no such drive), -2 (directory missing), -3
// (malformed dots), -4 (drive letter), -5 (directory part too long), -6 (critical error).
// The parts are filled as far as the check got; `full` is empty after an error.
int CheckPath(Switcher& s, const ShortString& path, PathParts& parts, ShortString& full);

// The value of `name` in the switcher's environment block, or empty.
ShortString GetEnvValue(Switcher& s, const ShortString& name);

bool FileOpens(Switcher& s, const ShortString& path);
// 1 (.COM or .EXE found), 2 (.BAT) or 0; on success `path` names the file found.
int TryExtensions(Switcher& s, ShortString& path);
// ProgramKind: 1 program, 2 batch file, 3 the command processor itself, 0 not found,
// -1..-6 path errors, -7 no command processor for an empty name.
int ResolveProgram(Switcher& s, ShortString& name);
void FindCommandProcessor(Switcher& s);

}  // namespace quirn::switcher
