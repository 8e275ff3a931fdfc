#include "txtpack/line_writer.hpp"

#include "platform/runtime/runtime.hpp"

namespace quirn::txtpack {

LineWriter::LineWriter(Runtime& rt, BinaryFile& file) : rt_(rt), file_(file) { pending_.reserve(kBlockSize); }

LineWriter::~LineWriter() {
  if (pending_.empty() || !file_.IsOpen()) return;
  const uint16_t earlier = rt_.IOResult();
  file_.BlockWrite(pending_.data(), static_cast<uint32_t>(pending_.size()));
  rt_.IOResult();
  rt_.SetIOResult(earlier);
}

void LineWriter::Write(std::string_view bytes) {
  if (pending_.size() + bytes.size() > kBlockSize) {
    Flush();
    if (bytes.size() >= kBlockSize) {
      file_.BlockWrite(bytes.data(), static_cast<uint32_t>(bytes.size()));
      rt_.CheckIO();
      return;
    }
  }
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
}

void LineWriter::Flush() {
  if (pending_.empty()) return;
  file_.BlockWrite(pending_.data(), static_cast<uint32_t>(pending_.size()));
  // After a failed write the file keeps what it got; nothing is offered twice.
  pending_.clear();
  rt_.CheckIO();
}

}  // namespace quirn::txtpack
