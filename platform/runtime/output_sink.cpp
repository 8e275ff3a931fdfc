/*
 * Delivers output bytes to a file descriptor, either unchanged or first turned into UTF-8 screen
 * text. The converting sink writes through the plain one, then maps the count written back to
 * program bytes. A separate check reads the locale.
 */
#include "platform/runtime/output_sink.hpp"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>
#include <unistd.h>

#include "platform/host/cp437.hpp"

namespace quirn {

size_t FdOutputSink::Write(std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

size_t Cp437TerminalSink::Write(std::span<const uint8_t> bytes) {
  std::string out;
  std::vector<size_t> ends;  // where each byte's characters end in `out`
  out.reserve(bytes.size());
  ends.reserve(bytes.size());
  for (uint8_t b : bytes) {
    AppendScreenByte(out, b);
    ends.push_back(out.size());
  }
  FdOutputSink terminal(fd_);
  // Qualified because the override in FdOutputSink hides the string_view overload.
  const size_t shown = terminal.OutputSink::Write(std::string_view(out));
  // A character cut short does not count: for 'A' then 0xC4 the ends are 1 and 4, so 3 bytes shown
  // give 1.
  size_t done = 0;
  while (done < ends.size() && ends[done] <= shown) ++done;
  return done;
}

bool IsUtf8Terminal(int fd) {
  if (!::isatty(fd)) return false;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, so the next name decides.
    if (!value || !*value) continue;
    std::string v;
    for (const char* c = value; *c; ++c) v += static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c + 32 : *c);
    return v.find("utf-8") != std::string::npos || v.find("utf8") != std::string::npos;
  }
  return true;
}

}  // namespace quirn
