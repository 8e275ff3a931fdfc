// The message of std::terminate for the programs, which link the C++ runtime statically. The
// runtime's own handler names the exception's type through its demangler, which would be a
// good part of the viewer module that every self-viewing file carries; this one gives what()
// alone. Linked into each program as an object, so that it stands in for the runtime's.
#include "platform/runtime/terminate_message.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace quirn {

void TerminateAsUncaught(const char* what) {
  std::fputs("terminate called after throwing an exception", stderr);
  if (what) std::fprintf(stderr, "\n  what():  %s", what);
  std::fputs("\n", stderr);
  std::abort();
}

}  // namespace quirn

namespace __gnu_cxx {

void __verbose_terminate_handler() {
#if __cpp_exceptions
  if (const std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      quirn::TerminateAsUncaught(x.what());
    } catch (...) {
      quirn::TerminateAsUncaught(nullptr);
    }
  }
#endif
  std::fputs("terminate called without an active exception\n", stderr);
  std::abort();
}

}  // namespace __gnu_cxx
