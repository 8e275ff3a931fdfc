// The message of std::terminate for the programs, which link the C++ runtime statically. The
// runtime's own handler names the exception's type through its demangler, which would be a
// good part of the viewer module that every self-viewing file carries; this one gives what()
// alone. Linked into each program as an object, so that it stands in for the runtime's.
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  std::fputs("terminate called", stderr);
  if (const std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      std::fprintf(stderr, " after throwing an exception\n  what():  %s", x.what());
    } catch (...) {
      std::fputs(" after throwing an exception", stderr);
    }
  } else {
    std::fputs(" without an active exception", stderr);
  }
  std::fputs("\n", stderr);
  std::abort();
}

}  // namespace __gnu_cxx
