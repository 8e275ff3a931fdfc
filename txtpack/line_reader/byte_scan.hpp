#pragma once
// Looking at several bytes of a line at once. In a 64-bit word the bytes that equal a given
// value are marked in bit 7 of each, exactly (no false marks above a true one), so masks can be
// combined freely; where the processor has 16-byte vectors the searches below take 16 at once.
#include <bit>
#include <cstdint>
#include <cstring>

#include "common/far_bytes.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quirn::txtpack {

// The bytes that shape a line.
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kLF = 10;
inline constexpr uint8_t kCR = 13;
inline constexpr uint8_t kBlank = 32;

inline uint64_t Load8(const uint8_t* at) {
  uint64_t word;
  std::memcpy(&word, at, 8);
  return word;
}

inline uint64_t BytesEqual(uint64_t word, uint8_t c) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  const uint64_t x = word ^ (c * 0x0101010101010101ull);
  return ~(((x & kLow7) + kLow7) | x) & kHigh;
}

// Index (0 to 7) of the first byte in memory order that a non-zero mask marks.
inline uint32_t FirstMarked(uint64_t mask) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<uint32_t>(std::countr_zero(mask) >> 3);
  } else {
    return static_cast<uint32_t>(std::countl_zero(mask) >> 3);
  }
}

// Index of the first byte at or after k that equals `c` and is followed by another `c`, or n.
inline uint32_t FindPair(const uint8_t* s, uint32_t k, uint32_t n, uint8_t c) {
#if defined(__SSE2__)
  const __m128i want = _mm_set1_epi8(static_cast<char>(c));
  for (; k + 17 <= n; k += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k + 1));
    const int pairs = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, want), _mm_cmpeq_epi8(next, want)));
    if (pairs != 0) return k + static_cast<uint32_t>(std::countr_zero(static_cast<unsigned>(pairs)));
  }
#endif
  for (; k + 9 <= n; k += 8) {
    const uint64_t pairs = BytesEqual(Load8(s + k), c) & BytesEqual(Load8(s + k + 1), c);
    if (pairs != 0) return k + FirstMarked(pairs);
  }
  for (; k + 1 < n; ++k) {
    if (s[k] == c && s[k + 1] == c) return k;
  }
  return n;
}

// Number of bytes before the first of `a`, `b` or `c` among the first `room`, or `room`.
inline uint32_t FindFirstOfThree(const uint8_t* s, uint32_t room, uint8_t a, uint8_t b, uint8_t c) {
  uint32_t k = 0;
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(static_cast<char>(a));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
  const __m128i vc = _mm_set1_epi8(static_cast<char>(c));
  for (; k + 16 <= room; k += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(here, va), _mm_cmpeq_epi8(here, vb)),
                                      _mm_cmpeq_epi8(here, vc));
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return k + static_cast<uint32_t>(std::countr_zero(static_cast<unsigned>(mask)));
  }
#endif
  for (; k + 8 <= room; k += 8) {
    const uint64_t word = Load8(s + k);
    const uint64_t hits = BytesEqual(word, a) | BytesEqual(word, b) | BytesEqual(word, c);
    if (hits != 0) return k + FirstMarked(hits);
  }
  while (k < room && s[k] != a && s[k] != b && s[k] != c) ++k;
  return k;
}

// Index of the first byte at or after k that is not `c`, or n.
inline uint32_t SkipRun(const uint8_t* s, uint32_t k, uint32_t n, uint8_t c) {
#if defined(__SSE2__)
  const __m128i want = _mm_set1_epi8(static_cast<char>(c));
  for (; k + 16 <= n; k += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
    const unsigned other = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, want))) ^ 0xFFFFu;
    if (other != 0) return k + static_cast<uint32_t>(std::countr_zero(other));
  }
#endif
  while (k < n && s[k] == c) ++k;
  return k;
}

// Index just past the last byte below `limit` among the first `count`, or 0 when there is none.
inline uint32_t EndOfLastBelow(const uint8_t* s, uint32_t count, uint8_t limit) {
  uint32_t k = count;
#if defined(__SSE2__)
  // min(x, limit - 1) == x: x is below limit, as unsigned bytes.
  const __m128i top = _mm_set1_epi8(static_cast<char>(limit - 1));
  for (; k >= 16; k -= 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k - 16));
    const unsigned below = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(here, top), here)));
    if (below != 0) return k - 16 + static_cast<uint32_t>(std::bit_width(below));
  }
#endif
  while (k > 0 && s[k - 1] >= limit) --k;
  return k;
}

// Index just past the last byte equal to `a` or `b` among the first `count`, or 0 when there is
// none.
inline uint32_t EndOfLastOfTwo(const uint8_t* s, uint32_t count, uint8_t a, uint8_t b) {
  uint32_t k = count;
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(static_cast<char>(a));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
  for (; k >= 16; k -= 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k - 16));
    const unsigned hits =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(here, va), _mm_cmpeq_epi8(here, vb))));
    if (hits != 0) return k - 16 + static_cast<uint32_t>(std::bit_width(hits));
  }
#endif
  while (k > 0 && s[k - 1] != a && s[k - 1] != b) --k;
  return k;
}

// The same over a heap block: on the host its plain memory, on DOS one far byte at a time.
inline uint32_t FindFirstOfThree(FarBytes s, uint32_t room, uint8_t a, uint8_t b, uint8_t c) {
#ifdef QUIRN_DOS
  uint32_t k = 0;
  while (k < room && s[k] != a && s[k] != b && s[k] != c) ++k;
  return k;
#else
  return FindFirstOfThree(s.Near(), room, a, b, c);
#endif
}

inline uint32_t EndOfLastOfTwo(FarBytes s, uint32_t count, uint8_t a, uint8_t b) {
#ifdef QUIRN_DOS
  uint32_t k = count;
  while (k > 0 && s[k - 1] != a && s[k - 1] != b) --k;
  return k;
#else
  return EndOfLastOfTwo(s.Near(), count, a, b);
#endif
}

inline uint32_t EndOfLastBelow(FarBytes s, uint32_t count, uint8_t limit) {
#ifdef QUIRN_DOS
  uint32_t k = count;
  while (k > 0 && s[k - 1] >= limit) --k;
  return k;
#else
  return EndOfLastBelow(s.Near(), count, limit);
#endif
}

}  // namespace quirn::txtpack
