#pragma once
// DOS function 29h: parses a file name into the drive, name and extension fields of an FCB
// (byte 0 drive, 1 = A:; bytes 1-8 name, 9-11 extension, blank-padded; "*" fills its field
// with "?").
//
// Flags (AL): 01h skip leading separators, 02h keep the FCB's drive when none is given,
// 04h keep its name when none is given, 08h keep its extension when none is given.
// Result: 0 no wildcards, 1 wildcards, FFh the drive does not exist; `text` is moved to
// the first character after the parsed name.
#include <cstdint>

#include "platform/memory.hpp"

namespace quirn::dos {

class DosServices;

uint8_t ParseFileNameIntoFcb(Memory& mem, const DosServices& dos, FarPtr& text, FarPtr fcb, uint8_t flags);

}  // namespace quirn::dos
