/*
 * Delivers bytes to a file descriptor, looping because one write may take only part.
 */
#include "platform/runtime/output_sink.hpp"

#include <cerrno>
#include <unistd.h>

namespace quirn {

size_t FdOutputSink::Write(std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // The short count returned tells the caller.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace quirn
