#include "platform/runtime/output_sink.hpp"

#include <cerrno>
#include <unistd.h>

namespace quirn {

FdOutputSink::~FdOutputSink() { Flush(); }

void FdOutputSink::Write(std::span<const uint8_t> bytes) {
  pending_.append(bytes.begin(), bytes.end());
  if (pending_.size() >= 4096) Flush();
}

void FdOutputSink::Flush() {
  size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // a closed pipe: the output is lost, as on DOS
    done += static_cast<size_t>(n);
  }
  pending_.clear();
}

}  // namespace quirn
