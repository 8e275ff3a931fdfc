#pragma once
// The switcher's own parameters passed on to the program.
#include <string>
#include <vector>

#include "common/short_string.hpp"
#include "switch/switch_state.hpp"

namespace quirn {
class Memory;
}

namespace quirn::switcher {

// The zero-terminated text at the far address that a memory parameter gives, read from
// MemParamOffset on and never from the address + 255 onward.
ShortString FetchMemoryParam(const Memory& memory, const MenuChoice& c, const ShortString& param);

// Appends every passed parameter (params[0] is parameter 1) to ParameterText, each followed by
// one blank. ParameterText holds 128 characters: what does not fit is cut off.
void AppendCallerParams(const Memory& memory, MenuChoice& c, const std::vector<std::string>& params);

}  // namespace quirn::switcher
