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
  // The terminal when there is one; otherwise the text goes to standard error and the keys
  // come from standard input, so that a run from a script or a pipeline still shows what it
  // does and can be answered.
  static std::unique_ptr<DirectConsole> OpenOrStandardStreams(const std::string& tty_path);
  ~DirectConsole();
  DirectConsole(const DirectConsole&) = delete;
  DirectConsole& operator=(const DirectConsole&) = delete;

  // Screen bytes: CR, LF, BS and TAB move the cursor, BEL sounds, every other byte shows its
  // code page 437 glyph (so no byte of the text can start a terminal control sequence).
  void Write(std::span<const uint8_t> bytes);
  void Write(std::string_view text) {
    Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
  // Waits for one key and returns its byte, not echoed; -1 when the terminal is gone (or
  // standard input has ended).
  int ReadKey();

 private:
  DirectConsole(int out_fd, int in_fd, bool owned) : out_fd_(out_fd), in_fd_(in_fd), owned_(owned) {}
  int out_fd_;
  int in_fd_;
  bool owned_;  // the terminal was opened here; the standard streams are not ours to close
};

}  // namespace quirn
