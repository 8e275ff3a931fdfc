#pragma once
// Collects the packed lines and hands them to the output file in large blocks, as DOS's own
// buffers would; each block write is checked with the run-time's I/O check.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/runtime/binary_file.hpp"

namespace quirn {
class Runtime;
}

namespace quirn::txtpack {

class LineWriter {
 public:
  static constexpr size_t kBlockSize = 65536;

  // What is still held when the writer goes without a Flush is not written: the run failed,
  // and its output is dropped anyway.
  LineWriter(Runtime& rt, BinaryFile& file);
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  void Write(std::string_view bytes);
  // The rest of the block, where bytes can be written in place and then committed: as many as
  // Write would have taken without a flush.
  std::span<uint8_t> Free() { return std::span<uint8_t>(block_).subspan(used_); }
  // Takes `size` bytes written at the start of Free().
  void Commit(size_t size) { used_ += size; }
  // Writes what is held; a failed write ends the program with its run-time error.
  void Flush();

 private:
  Runtime& rt_;
  BinaryFile& file_;
  std::vector<uint8_t> block_;
  size_t used_ = 0;
};

}  // namespace quirn::txtpack
