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

// A terminal that shows UTF-8: the program's code page 437 text is shown as the screen would
// show it (line-drawing characters as such), as the direct-to-screen console does.
class Cp437TerminalSink final : public OutputSink {
 public:
  explicit Cp437TerminalSink(int fd) : fd_(fd) {}
  // The number of the program's bytes whose characters reached the terminal.
  size_t Write(std::span<const uint8_t> bytes) override;

 private:
  int fd_;
};

// Whether text written to `fd` reaches a terminal that shows UTF-8: a terminal, and a locale
// (LC_ALL, LC_CTYPE, LANG, the first that is set) that names UTF-8 or is not set at all.
bool IsUtf8Terminal(int fd);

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
