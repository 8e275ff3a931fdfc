#pragma once
// The register block of the real-mode calls: the viewer's own (platform/registers.hpp), whose
// layout the assembly entries read and write (real_pc/interrupt_entry.S).
#include <cstddef>

#include "platform/registers.hpp"

namespace quirn::real_pc {

using quirn::Registers;

static_assert(offsetof(Registers, ax) == 0 && offsetof(Registers, bp) == 12 && offsetof(Registers, ds) == 14 &&
              offsetof(Registers, es) == 16 && offsetof(Registers, carry) == 18 && offsetof(Registers, zero) == 19 &&
              sizeof(Registers) == 20);

}  // namespace quirn::real_pc
