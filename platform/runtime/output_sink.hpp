#pragma once
// Where a program's standard output goes: the host's standard output, bytes unchanged, or a
// buffer that a test reads back.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quirn {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Returns the number of bytes delivered; fewer than given when the device is full or gone.
  virtual size_t Write(std::span<const uint8_t> bytes) = 0;
  virtual void Flush() {}
  size_t Write(std::string_view text) {
    return Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
};

// Writes straight to a host file descriptor (1 for the host's standard output), so that the
// output interleaves with what child programs and the terminal show, and a failure is seen
// at the write that caused it.
class FdOutputSink final : public OutputSink {
 public:
  explicit FdOutputSink(int fd) : fd_(fd) {}
  size_t Write(std::span<const uint8_t> bytes) override;

 private:
  int fd_;
};

class StringOutputSink final : public OutputSink {
 public:
  size_t Write(std::span<const uint8_t> bytes) override {
    text_.append(bytes.begin(), bytes.end());
    return bytes.size();
  }
  const std::string& Text() const { return text_; }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
};

}  // namespace quirn
