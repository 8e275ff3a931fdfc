// The keys of a console program from its terminal, and the one thing it shows there: a text
// screen cleared by the program clears the terminal.
#include <unistd.h>

#include "platform/host/display.hpp"
#include "platform/host/terminal_guard.hpp"
#include "platform/host/terminal_io.hpp"
#include "platform/host/terminal_keyboard.hpp"

namespace quirn::host {

namespace {

bool AllBlank(const TextScanout& text) {
  for (const TextCell& c : text.cells)
    if (c.character != 0x20 && c.character != 0x00 && c.character != 0xFF) return false;
  return !text.cells.empty();
}

class ConsoleKeySource : public Display {
 public:
  explicit ConsoleKeySource(int fd) : fd_(fd), guard_(fd) {}
  ~ConsoleKeySource() override {
    guard_.Restore();
    ::close(fd_);
  }

  std::string Name() const override { return "console"; }
  bool WantsFrame() const override { return false; }

  void Present(const Frame&, const TextScanout& text) override {
    // The console's text does not pass through the text buffer (it is blank from the mode set
    // at start on), so a write that leaves every cell blank is the program clearing the screen.
    if (seen_ && text.buffer_writes != last_writes_ && AllBlank(text)) WriteAll(fd_, "\x1b[H\x1b[2J");
    last_writes_ = text.buffer_writes;
    seen_ = true;
  }

  void Poll(HostInput& input) override {
    if (guard_.Entered() || guard_.Enter("")) keyboard_.Poll(fd_, input);
  }

  void Tone(double hz) override {
    const bool sounding = hz > 0;
    if (sounding && !sounding_) WriteAll(fd_, "\a");
    sounding_ = sounding;
  }

  void Release() override {
    if (!guard_.Entered()) return;
    guard_.Restore();
    keyboard_.ReleaseAtNextPoll();
  }

 private:
  int fd_;
  TerminalGuard guard_;
  TerminalKeyboard keyboard_;
  uint64_t last_writes_ = 0;
  bool seen_ = false;
  bool sounding_ = false;
};

}  // namespace

std::unique_ptr<Display> MakeConsoleKeySource(const std::string& tty_path) {
  const int fd = OpenTerminal(tty_path);
  if (fd < 0) return nullptr;
  return std::make_unique<ConsoleKeySource>(fd);
}

}  // namespace quirn::host
