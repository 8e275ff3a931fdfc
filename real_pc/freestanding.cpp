// What gcc's code may call by itself in a freestanding build: the block operations, and the
// C++ run-time hooks that no code here relies on.
#include <cstddef>

#include "real_pc/dos_runtime.hpp"

extern "C" {

void* memcpy(void* to, const void* from, size_t n) {
  void* d = to;
  asm volatile("rep movsb" : "+D"(d), "+S"(from), "+c"(n) : : "memory");
  return to;
}

void* memmove(void* to, const void* from, size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  if (d <= s || d >= s + n) return memcpy(to, from, n);
  while (n-- > 0) d[n] = s[n];
  return to;
}

void* memset(void* to, int value, size_t n) {
  void* d = to;
  asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(value) : "memory");
  return to;
}

int memcmp(const void* a, const void* b, size_t n) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

size_t strlen(const char* s) {
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

// A pure virtual function called: a fault of the program, ended as the run-time library would.
void __cxa_pure_virtual() { quirn::real_pc::RunError(210); }

}

// 64-bit division and bit scans, which gcc calls for 32-bit targets; libgcc's own are
// protected-mode code. Shift and subtract: rare in this code, never in a loop that matters.
namespace {

unsigned long long DivideUnsigned(unsigned long long n, unsigned long long d, unsigned long long* remainder) {
  if (d == 0) quirn::real_pc::RunError(200);
  unsigned long long q = 0, r = 0;
  for (int bit = 63; bit >= 0; --bit) {
    r = r << 1 | ((n >> bit) & 1);
    if (r >= d) {
      r -= d;
      q |= 1ull << bit;
    }
  }
  if (remainder != nullptr) *remainder = r;
  return q;
}

unsigned long long Magnitude(long long v) { return v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v); }

}  // namespace

extern "C" {

unsigned long long __udivdi3(unsigned long long n, unsigned long long d) { return DivideUnsigned(n, d, nullptr); }

unsigned long long __umoddi3(unsigned long long n, unsigned long long d) {
  unsigned long long r;
  DivideUnsigned(n, d, &r);
  return r;
}

long long __divdi3(long long n, long long d) {
  const unsigned long long q = DivideUnsigned(Magnitude(n), Magnitude(d), nullptr);
  return (n < 0) != (d < 0) ? -static_cast<long long>(q) : static_cast<long long>(q);
}

long long __moddi3(long long n, long long d) {
  unsigned long long r;
  DivideUnsigned(Magnitude(n), Magnitude(d), &r);
  return n < 0 ? -static_cast<long long>(r) : static_cast<long long>(r);
}

int __ctzdi2(unsigned long long v) {
  int n = 0;
  while (n < 64 && ((v >> n) & 1) == 0) ++n;
  return n;
}

int __clzdi2(unsigned long long v) {
  int n = 0;
  while (n < 64 && ((v >> (63 - n)) & 1) == 0) ++n;
  return n;
}

int abs(int v) { return v < 0 ? -v : v; }

}

// The library's checks that would throw (a position past a string's end): a range check
// error stop, as the run-time library reports one.
namespace std {
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) { quirn::real_pc::RunError(201); }
}  // namespace std
