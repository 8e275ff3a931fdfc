#include "platform/host/terminal_display.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/host/terminal_io.hpp"

namespace quirn::host {

namespace {

// Alternate screen, no line wrap at the right edge, cursor hidden, mouse button and drag
// reports in SGR form.
constexpr std::string_view kTake = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr std::string_view kGiveBack =
    "\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
// The kitty keyboard protocol: the query, whose answer tells that the terminal can report key
// releases; then every key as an escape code with its event type (flags 1, 2 and 8), pushed on
// the terminal's stack of modes and popped when it is given back.
constexpr std::string_view kAskForReleases = "\x1b[?u";
constexpr std::string_view kReportReleases = "\x1b[>11u";
constexpr std::string_view kStopReleases = "\x1b[<u";

}  // namespace

TerminalScreen::Colours TerminalColoursFromEnvironment() {
  const char* c = std::getenv("COLORTERM");
  const std::string_view v = c ? c : "";
  return v == "truecolor" || v == "24bit" ? TerminalScreen::Colours::kTrue : TerminalScreen::Colours::k256;
}

TerminalDisplay::TerminalDisplay(int fd, TerminalScreen::Colours colours, bool wheel_keys)
    : fd_(fd), guard_(fd), screen_(colours) {
  keyboard_.SetWheelKeys(wheel_keys);
}

TerminalDisplay::~TerminalDisplay() {
  Release();
  ::close(fd_);
}

bool TerminalDisplay::Acquire() {
  if (guard_.Entered()) return true;
  if (!guard_.Enter(std::string(kGiveBack))) return false;
  WriteAll(fd_, std::string(kTake) + std::string(kAskForReleases));
  screen_.Invalidate();
  return true;
}

void TerminalDisplay::Release() {
  if (!guard_.Entered()) return;
  guard_.Restore();
  keyboard_.ReleaseAtNextPoll();
  keyboard_.SetReportsReleases(false);
  reports_releases_ = false;
}

void TerminalDisplay::Send(const std::string& bytes) { WriteAll(fd_, bytes); }

void TerminalDisplay::Present(const Frame&, const TextScanout& text) {
  if (!Acquire()) return;
  int columns = 0, rows = 0;
  TerminalSize(fd_, columns, rows);
  screen_.SetTerminalSize(columns, rows);
  keyboard_.SetScreen(text.columns, text.rows);
  out_.clear();
  screen_.Update(text, out_);
  if (!out_.empty()) Send(out_);
}

void TerminalDisplay::Poll(HostInput& input) {
  if (!Acquire()) return;
  keyboard_.Poll(fd_, input);
  if (keyboard_.TakeKittyReply() && !reports_releases_ &&
      guard_.SetRestore(std::string(kStopReleases) + std::string(kGiveBack))) {
    WriteAll(fd_, std::string(kReportReleases));
    keyboard_.SetReportsReleases(true);
    reports_releases_ = true;
  }
}

void TerminalDisplay::Tone(double hz) {
  // The terminal has a bell, not a tone: it rings once when the speaker starts.
  const bool sounding = hz > 0;
  if (sounding && !sounding_ && guard_.Entered()) Send("\a");
  sounding_ = sounding;
}

std::unique_ptr<Display> MakeTerminalDisplay(const std::string& tty_path, bool wheel_keys) {
  const int fd = OpenTerminal(tty_path);
  if (fd < 0) return nullptr;
  auto display = std::make_unique<TerminalDisplay>(fd, TerminalColoursFromEnvironment(), wheel_keys);
  if (!display->Acquire()) return nullptr;
  return display;
}

}  // namespace quirn::host
