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
  virtual void Write(std::span<const uint8_t> bytes) = 0;
  virtual void Flush() {}
  void Write(std::string_view text) {
    Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
};

// Writes to a host file descriptor (1 for the host's standard output), buffered until Flush.
class FdOutputSink final : public OutputSink {
 public:
  explicit FdOutputSink(int fd) : fd_(fd) {}
  ~FdOutputSink() override;
  void Write(std::span<const uint8_t> bytes) override;
  void Flush() override;

 private:
  int fd_;
  std::string pending_;
};

class StringOutputSink final : public OutputSink {
 public:
  void Write(std::span<const uint8_t> bytes) override { text_.append(bytes.begin(), bytes.end()); }
  const std::string& Text() const { return text_; }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
};

}  // namespace quirn
