#pragma once
// The caller's routines through which the compressor and the decoder move their bytes. Both get
// the caller's opaque user data unchanged and return 0 to go on, anything else to stop.
#include <cstdint>

namespace quirn::selfshow {

inline constexpr uint16_t kBlockSize = 8192;

// Stores up to *count bytes into `buffer` and sets *count to the number stored (0: no more).
using ReadRoutine = uint16_t (*)(void* user_data, uint8_t* buffer, uint16_t* count);
// Takes all `count` bytes of `buffer`.
using WriteRoutine = uint16_t (*)(void* user_data, const uint8_t* buffer, uint16_t count);

}  // namespace quirn::selfshow
