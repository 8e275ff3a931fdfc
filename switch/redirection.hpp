#pragma once
// Redirection of the program's standard handles, written at the end of a menu entry's tail.
#include <cstdint>
#include <string_view>

#include "common/short_string.hpp"
#include "platform/memory.hpp"
#include "switch/switch_state.hpp"

namespace quirn {
class Machine;
}

namespace quirn::switcher {

// Ends a redirection file name and separates the command processor from its options.
bool IsDelimiter(char c);

// Takes the redirections off the end of `tail` into `targets` (cleared first) and cuts the tail
// before the first "<" or ">". False on a symbol without a name or a handle redirected twice.
bool ParseRedirections(ShortString& tail, RedirectionTargets& targets);

class ServiceCalls;

// Points handle n at its target and stores the duplicate of its previous reference at
// `saved_slot` in the switcher's memory (FFFFh when there is no target). 0 or the DOS error.
uint16_t RedirectHandle(ServiceCalls& dos, const ShortString& target, uint16_t n, FarPtr saved_slot);

}  // namespace quirn::switcher
