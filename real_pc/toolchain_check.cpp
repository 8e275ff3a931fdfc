// Compiled at configure time: the real-mode toolchain works when gcc builds this with the DOS
// flags (g++-multilib provides the 32-bit headers that -m16 needs).
#include <array>
#include <cstdint>

constexpr std::array<uint8_t, 2> kProbe{1, 2};
static_assert(kProbe[1] == 2);
