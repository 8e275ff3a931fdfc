#pragma once
// The compressor and the decoder run over host files, with read and write routines that move
// whole blocks.
#include <cstdint>
#include <cstdio>
#include <string>

namespace quirn::qpack {

struct CodecOutcome {
  int exit_code = 0;
  std::string message;  // why it failed
  bool output_failed = false;  // the output, not the input, is the file at fault
};

// Compresses all of `in` onto `out`.
CodecOutcome CompressFile(std::FILE* in, std::FILE* out);

// Decodes the stream that starts at `in`'s position onto `out`; with `expected_size` set,
// the text must be exactly that long and nothing is written unless it is.
CodecOutcome DecompressFile(std::FILE* in, std::FILE* out, int64_t expected_size = -1);

}  // namespace quirn::qpack
