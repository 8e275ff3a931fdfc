#pragma once
// The text compressor: pulls a byte stream through the caller's read routine and pushes the
// compressed stream through the write routine, both in blocks of 8,192 bytes. It keeps all of
// its state in the caller's work area and allocates nothing.
#include <cstdint>

#include "selfshow/format/stream_routines.hpp"

namespace quirn::selfshow {

// Bytes of work area CompressText needs, including up to 15 lost to 16-byte alignment.
uint16_t CompressWorkSize();

// Returns 0 when the whole stream was written, else the non-zero result of the routine that
// failed. `work_area` must hold CompressWorkSize() bytes; its contents do not matter.
uint16_t CompressText(void* user_data, ReadRoutine read, WriteRoutine write, void* work_area);

}  // namespace quirn::selfshow
