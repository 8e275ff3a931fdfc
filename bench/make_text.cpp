// Writes the benchmarks' pseudo-English text: make_text SIZE OUT
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/pseudo_text.hpp"

// Generates SIZE bytes with the default seed, so the same SIZE gives the same file on every run.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_text SIZE OUT\n");
    return 1;
  }
  const std::string text = quirn::bench::PseudoText(std::strtoull(argv[1], nullptr, 10));
  std::FILE* out = std::fopen(argv[2], "wb");
  // The result of fclose counts too, since buffered bytes may fail to be written only at that
  // point.
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out)) {
    std::fprintf(stderr, "make_text: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
