#pragma once
// The viewer module's decoder of the compressed text stream. Input is pulled through the
// caller's read routine in blocks of 8,192 bytes; the text is handed to the write routine from
// a 4,162-byte output ring, which also serves as the dictionary. All state lives in the
// caller's work area; nothing is allocated.
#include <cstdint>

#include "selfshow/format/stream_routines.hpp"

namespace quirn::viewmod {

inline constexpr uint16_t kDecompressWorkSize = 16885;
inline constexpr uint16_t kOutputRingSize = 4162;

// Results besides 0 (end marker reached) and a routine's own non-zero result.
inline constexpr uint16_t kInputEnded = 0xFFFF;     // the input ended before the end marker
inline constexpr uint16_t kStreamDamaged = 0xFFFE;  // a match reaches before the text's start

// Bytes of work area DecompressText needs, including up to 15 lost to 16-byte alignment.
uint16_t DecompressWorkSize();

uint16_t DecompressText(void* user_data, selfshow::ReadRoutine read, selfshow::WriteRoutine write,
                        void* work_area);

}  // namespace quirn::viewmod
