#include "txtpack/line_writer.hpp"

#include <cstring>

#include "platform/runtime/runtime.hpp"

namespace quirn::txtpack {

LineWriter::LineWriter(Runtime& rt, BinaryFile& file) : rt_(rt), file_(file), block_(kBlockSize) {}

void LineWriter::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  // With 65000 bytes held, 600 more would make 65600, so the block goes out first.
  if (used_ + bytes.size() > kBlockSize) {
    Flush();
    if (bytes.size() >= kBlockSize) {
      file_.BlockWrite(bytes.data(), static_cast<uint32_t>(bytes.size()));
      rt_.CheckIO();
      return;
    }
  }
  std::memcpy(block_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void LineWriter::Flush() {
  if (used_ == 0) return;
  file_.BlockWrite(block_.data(), static_cast<uint32_t>(used_));
  // After a failed write the file keeps what it got; nothing is offered twice.
  used_ = 0;
  rt_.CheckIO();
}

}  // namespace quirn::txtpack
