// The C++ runtime's throwing helpers for a build without exceptions: the viewer module, which
// every self-viewing file carries. The library's own throw, and with it the unwinder, the
// exception tables and the personality routine, a sixth of the module. Each failure ends as it
// ends with exceptions: running out of host memory in a program is its run-time error 203
// (Runtime::OutOfHostMemory); every other one was never caught and stops the process with the
// words of an uncaught exception.
#if __cpp_exceptions
#error "for a build without exceptions only"
#endif

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/runtime/runtime.hpp"
#include "platform/runtime/terminate_message.hpp"

void* operator new(std::size_t size) {
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  quirn::Runtime::OutOfHostMemory();
}

void* operator new[](std::size_t size) { return ::operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }

// The C library keeps the destructors of thread-local objects; the C++ runtime's forwarder is
// built with exceptions and would bring their machinery along.
extern "C" int __cxa_thread_atexit_impl(void (*destructor)(void*), void* object, void* dso_handle);
extern "C" int __cxa_thread_atexit(void (*destructor)(void*), void* object, void* dso_handle) noexcept {
  return __cxa_thread_atexit_impl(destructor, object, dso_handle);
}

namespace std {

void __throw_bad_alloc() { quirn::Runtime::OutOfHostMemory(); }
void __throw_bad_array_new_length() { quirn::TerminateAsUncaught("std::bad_array_new_length"); }
void __throw_bad_function_call() { quirn::TerminateAsUncaught("bad_function_call"); }
void __throw_logic_error(const char* what) { quirn::TerminateAsUncaught(what); }
void __throw_length_error(const char* what) { quirn::TerminateAsUncaught(what); }
void __throw_out_of_range(const char* what) { quirn::TerminateAsUncaught(what); }
void __throw_invalid_argument(const char* what) { quirn::TerminateAsUncaught(what); }
void __throw_runtime_error(const char* what) { quirn::TerminateAsUncaught(what); }
void __throw_system_error(int code) { quirn::TerminateAsUncaught(std::strerror(code)); }

void __throw_out_of_range_fmt(const char* format, ...) {
  // The library's formats use %s, %zu and %% only, which vsnprintf writes alike.
  char what[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(what, sizeof what, format, args);
  va_end(args);
  quirn::TerminateAsUncaught(what);
}

}  // namespace std
