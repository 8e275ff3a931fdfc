#pragma once
// Reading a compressed text stream symbol by symbol, for the tools that watch the code tree
// while a stream is decoded: the stream's bits in order, a symbol's code through the tree and
// a match's position through the fixed prefix code.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "selfshow/compressor/compress_string.hpp"
#include "selfshow/format/code_model.hpp"

namespace quirn::bench {

// The stream the compressor makes of the file at `path` (empty when it cannot).
inline std::string CompressedFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  return selfshow::CompressString(text).value_or("");
}

struct StreamBits {
  const std::string& s;
  size_t bit = 0;
  int Get() {
    const int b = (static_cast<uint8_t>(s[bit >> 3]) >> (bit & 7)) & 1;
    ++bit;
    return b;
  }
};

// The symbol whose code comes next, walked down the tree of `model` (not updated).
inline int TakeSymbol(const selfshow::CodeModel& model, StreamBits& bits) {
  unsigned node = model.son[selfshow::kRoot];
  while (node < selfshow::kNodeCount) node = model.son[node + bits.Get()];
  return static_cast<int>(node - selfshow::kNodeCount);
}

// The 12-bit position that follows a match symbol.
inline unsigned TakePosition(StreamBits& bits) {
  unsigned high = 0;
  unsigned code = 0;
  for (int length = 1; length <= 8; ++length) {
    code |= static_cast<unsigned>(bits.Get()) << (length - 1);
    bool found = false;
    for (unsigned h = 0; h < 64; ++h) {
      if (selfshow::kPositionCode[h].length == length && selfshow::kPositionCode[h].code == code) {
        high = h;
        found = true;
      }
    }
    if (found) break;
  }
  unsigned low = 0;
  for (int k = 0; k < 6; ++k) low |= static_cast<unsigned>(bits.Get()) << k;
  return (high << 6) | low;
}

}  // namespace quirn::bench
