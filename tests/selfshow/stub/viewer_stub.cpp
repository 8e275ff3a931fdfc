// A stand-in for the viewer module in tests: a host program that, run as a self-viewing
// executable, writes the text behind its own image to standard output.
#include <cstdio>
#include <string>

#include "tools/qpack/self_viewing.hpp"
#include "tools/qpack/stream_files.hpp"

int main() {
  std::FILE* self = std::fopen("/proc/self/exe", "rb");
  std::string error;
  const auto location = self ? quirn::qpack::LocateText(self, error) : std::nullopt;
  if (!location || std::fseek(self, static_cast<long>(location->text_offset), SEEK_SET) != 0) {
    std::fprintf(stderr, "viewer stub: %s\n", error.c_str());
    return 8;
  }
  return quirn::qpack::DecompressFile(self, stdout, location->text_size).exit_code;
}
