// The machine's host side: the display it presents frames to at each vertical retrace and
// polls for events, and the scripted input it plays at machine times.
#include <cmath>
#include <cstdio>

#include "platform/hardware/vga/vga_render.hpp"
#include "platform/host/cells_dump.hpp"
#include "platform/host/display_select.hpp"
#include "platform/host/png_writer.hpp"
#include "platform/input_router.hpp"
#include "platform/machine.hpp"
#include "platform/window/window.hpp"
#include "platform/machine_devices.hpp"

namespace quirn {

namespace {
constexpr uint64_t kPollMicros = 1000;
constexpr uint64_t kPressMicros = 40000;
constexpr KeyCode kEscKey{0x01, false};

// The window's title: the program's file name as the user sees it in the host's folders.
std::string ProgramTitle(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

void InputRouter::ScanCode(uint8_t code) { m_.keyboard.HostScanCode(code, m_.clock->NowMicros()); }
void InputRouter::MouseMotion(int dx, int dy) { m_.mouse.HostMove(dx, dy); }
void InputRouter::MouseButton(int button, bool down) { m_.mouse.HostButton(button, down); }
bool InputRouter::MouseFollowed() const { return m_.mouse.Followed(); }

std::chrono::steady_clock::time_point InputRouter::MachineTime() const {
  return std::chrono::steady_clock::time_point(std::chrono::microseconds(m_.clock->NowMicros()));
}

void InputRouter::CloseRequested() {
  const uint64_t now = m_.clock->NowMicros();
  m_.keyboard.Press(kEscKey, now);
  m_.ScheduleInput(host::ScriptEvent::Key(now + kPressMicros, kEscKey, false));
}

void Machine::ScheduleInput(host::ScriptEvent event) {
  const uint64_t at = event.time_micros;
  input_.emplace(at, std::move(event));
}

void Machine::RunInput(uint64_t now) {
  while (!input_.empty() && input_.begin()->first <= now) {
    const host::ScriptEvent e = std::move(input_.begin()->second);
    input_.erase(input_.begin());
    ApplyInput(e);
  }
}

void Machine::ApplyInput(const host::ScriptEvent& e) {
  using Kind = host::ScriptEvent::Kind;
  switch (e.kind) {
    case Kind::kKeyDown:
      keyboard.Press(e.key, e.time_micros);
      break;
    case Kind::kKeyUp:
      keyboard.Release(e.key, e.time_micros);
      break;
    case Kind::kMouseTo:
      mouse.HostMoveTo(e.x, e.y);
      break;
    case Kind::kButton:
      mouse.HostButton(e.button, e.down);
      break;
    case Kind::kCells:
      if (!host::WriteCellsDump(ScanOutText(vga, memory, vga.FrameNumber()), e.path))
        std::fprintf(stderr, "%s: cannot write the cells snapshot\n", e.path.c_str());
      break;
    case Kind::kShot: {
      host::Frame frame;
      RenderFrame(vga, memory, vga.FrameNumber(), frame);
      std::string error;
      if (!host::WritePng(frame, e.path, error)) std::fprintf(stderr, "%s\n", error.c_str());
      break;
    }
    case Kind::kClose:
      if (!host_input_) host_input_ = std::make_unique<InputRouter>(*this);
      host_input_->CloseRequested();
      break;
  }
}

void Machine::OpenDisplay() {
  if (display_) return;
  if (!host_input_) host_input_ = std::make_unique<InputRouter>(*this);
  std::string error;
  if (display_factory_) {
    display_ = display_factory_();
  } else if (screen_is_output_) {
    display_ = host::MakeHeadlessDisplay();
  } else if (const auto setting = settings.Get("DISPLAY"); setting || host_display_) {
    host::DisplayRequest request{setting.value_or(""), full_screen_, tty_path,
                                 ProgramTitle(runtime.HostProgramPath()), settings.Get("WHEEL") != "0"};
    request.open_window = host::OpenWindowDisplay;
    request.window_library = settings.Get("SDL_LIBRARY").value_or("");
    display_ = host::OpenDisplay(request, error);
  } else {
    display_ = host::MakeHeadlessDisplay();
  }
  if (!display_) {
    if (start_error_.empty()) start_error_ = error.empty() ? "the display cannot be opened" : error;
    display_ = host::MakeHeadlessDisplay();
  }
  display_shows_ = display_->Name() != "headless";
  const uint64_t now = clock->NowMicros();
  next_poll_ = now;
  next_present_ = NextPresentTime(now);
  // The display sees the screen it opens on, so that it can tell what the program changes from
  // then on even before the first retrace (a console's screen cleared before a child runs).
  if (display_shows_ && vga.attached()) PresentFrame();
}

host::Display& Machine::display() {
  OpenDisplay();
  return *display_;
}

uint64_t Machine::NextPresentTime(uint64_t now) const {
  const ScanTiming t = vga.Timing();
  const double frame = t.FrameMicros();
  const double offset = t.retrace_start * t.LineMicros() + static_cast<double>(kPresentAfterRetraceMicros);
  const double n = std::floor((static_cast<double>(now) - offset) / frame) + 1;
  return static_cast<uint64_t>(std::ceil(n * frame + offset));
}

void Machine::PresentFrame() {
  const uint64_t frame = vga.FrameNumber();
  // A screen left alone is not scanned out again: at rest a frame costs one compare.
  ScanOutKey(vga, memory, frame, next_frame_key_);
  if (!scanned_out_ || next_frame_key_ != frame_key_) {
    frame_key_.swap(next_frame_key_);
    text_ = ScanOutText(vga, memory, frame);
    scanned_out_ = true;
    frame_drawn_ = false;
  }
  if (display_->WantsFrame() && !frame_drawn_) {
    RenderFrame(vga, memory, frame, frame_);
    ++frame_.version;
    frame_drawn_ = true;
  }
  // Writes that leave the screen as it was still count (a console clears a blank screen).
  text_.buffer_writes = memory.TextBufferWrites();
  display_->Present(frame_, text_);
}

void Machine::ServiceDisplay(uint64_t now, bool waiting) {
  if (!display_) OpenDisplay();
  if (display_shows_ && vga.attached() && now >= next_present_) {
    PresentFrame();
    next_present_ = NextPresentTime(now);
  }
  // A console program's terminal is touched only once it waits for keys; a full-screen
  // display is polled at every interrupt point, at most once a millisecond.
  if (now >= next_poll_ && (waiting || full_screen_)) {
    next_poll_ = now + kPollMicros;
    display_->Poll(*host_input_);
  }
}

void Machine::ReleaseDisplay() {
  if (!display_) return;
  if (display_shows_ && vga.attached()) PresentFrame();
  display_->Release();
}

}  // namespace quirn
