#pragma once
// RunProgram: resolves the program, takes the redirections off its tail, swaps the switcher out
// and runs the program from the resident area.
#include <cstdint>

#include "common/short_string.hpp"

namespace quirn::switcher {

struct Switcher;

// RunResult: the program's termination type and exit code, or a failure code (0101h ...).
uint16_t RunProgram(Switcher& s, const ShortString& program, const ShortString& parameters);

// The interrupt vectors the switcher's run-time library takes over at start, and the table of
// the values it found then.
void SaveStartupVectors(Switcher& s);
void ExchangeStartupVectors(Switcher& s);

}  // namespace quirn::switcher
