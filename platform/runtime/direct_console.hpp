#pragma once
// The direct-to-screen console: text written at the cursor of the controlling terminal, which
// standard-output redirection does not reach, and single keys read without echo.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace quirn {

class DirectConsole {
 public:
  // nullptr with `error` set when there is no terminal to write to.
  static std::unique_ptr<DirectConsole> Open(const std::string& tty_path, std::string& error);
  ~DirectConsole();
  DirectConsole(const DirectConsole&) = delete;
  DirectConsole& operator=(const DirectConsole&) = delete;

  // Screen bytes: CR, LF, BS and TAB move the cursor, BEL sounds, every other byte shows its
  // code page 437 glyph (so no byte of the text can start a terminal control sequence).
  void Write(std::span<const uint8_t> bytes);
  void Write(std::string_view text) {
    Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
  // Waits for one key and returns its byte, not echoed; -1 when the terminal is gone.
  int ReadKey();

 private:
  explicit DirectConsole(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace quirn
