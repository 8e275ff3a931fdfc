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
// With `to_utf8` (and an expected size) the text, taken as code page 437, is written in UTF-8.
CodecOutcome DecompressFile(std::FILE* in, std::FILE* out, int64_t expected_size = -1, bool to_utf8 = false);

}  // namespace quirn::qpack
