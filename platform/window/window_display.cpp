#include "platform/window/window_display.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/host/wheel_keys.hpp"
#include "platform/window/sdl_library.hpp"
#include "platform/window/window_keys.hpp"

namespace quirn::host {

namespace {

using std::chrono::milliseconds;

// A clock that runs ahead of real time (virtual time) can ask for far more frames than a screen
// shows; frames closer than this are drawn once, the latest of them.
constexpr milliseconds kMinDrawInterval{5};
// Window events need no finer grain than this (a frame is 14 ms); each pump of them costs a
// read of the server's socket.
constexpr milliseconds kPollInterval{4};

constexpr int kAspectWidth = 4, kAspectHeight = 3;

// Buttons are controls of the event queue after the keys' scan codes.
constexpr int kFirstButtonControl = SDL_NUM_SCANCODES;

// SDL keeps some state (its D-Bus connection) until SDL_Quit, whatever subsystems end.
void QuitWhenUnused() {
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

bool IsSet(const char* variable) {
  const char* v = std::getenv(variable);
  return v && *v;
}

// SDL's log is kept, not written: the terminal the program runs in is the user's. It is shown
// only when a graphical display is there but no window can be made on it.
std::string& SdlLog() {
  static std::string log;
  return log;
}
void KeepSdlLog(void*, int, SDL_LogPriority, const char* message) {
  constexpr size_t kKept = 4096;
  std::string& log = SdlLog();
  if (log.size() < kKept) log.append(message).append("\n");
}
void ReportWindowFailure() {
  std::fprintf(stderr, "%sthe window cannot be opened: %s\n", SdlLog().c_str(), SDL_GetError());
}

// A window on a graphical desktop, and nothing else SDL could open in its place (the console's
// frame buffer through KMS/DRM, an off-screen surface), unless the user names a driver. A
// desktop is asked for only where the environment names one: where none is, the probe must stay
// silent (the Wayland client library prints its complaints itself).
bool InitVideo() {
  if (IsSet("SDL_VIDEODRIVER")) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    QuitWhenUnused();
    return false;
  }
  for (const auto& [driver, variable] : {std::pair{"x11", "DISPLAY"}, std::pair{"wayland", "WAYLAND_DISPLAY"}}) {
    if (!IsSet(variable)) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  }
  QuitWhenUnused();
  return false;
}

// Whether an OpenGL renderer draws through a GL that runs on the processor (Mesa's llvmpipe on a
// virtual X server or a machine without a graphics driver): its threads cost a quarter of a core
// at 70 frames a second, where SDL's own software renderer costs a few per cent.
bool DrawsOnTheProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return true;
  if (std::string_view(info.name).substr(0, 6) != "opengl") return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get_string ? get_string(kGlRenderer) : nullptr;
  if (!name) return true;
  const std::string_view n(reinterpret_cast<const char*>(name));
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    if (n.find(soft) != std::string_view::npos) return true;
  return false;
}

// No vsync: presenting must not hold the program, whose clock paces the frames. A graphics
// processor where there is one, else SDL's software renderer straight to the window (a user's
// SDL_RENDER_DRIVER is followed as given).
SDL_Renderer* CreateRenderer(SDL_Window* window) {
  if (std::getenv("SDL_RENDER_DRIVER")) return SDL_CreateRenderer(window, -1, 0);
  if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED)) {
    if (!DrawsOnTheProcessor(r)) return r;
    SDL_DestroyRenderer(r);
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

std::unique_ptr<WindowDisplay> WindowDisplay::Open(const std::string& program, bool wheel_keys) {
  std::string why;
  return Open(program, wheel_keys, "", why);
}

std::unique_ptr<WindowDisplay> WindowDisplay::Open(const std::string& program, bool wheel_keys,
                                                   const std::string& library, std::string& why) {
  if (!LoadSdl(library.empty() ? kSdlLibrary : library, why)) return nullptr;
  why = "no graphical display can be opened";
  // The process's signals stay ours (the terminal is given back, and SIGINT ends the program).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // The click that brings the window to the front captures the mouse at once.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_LogSetOutputFunction(KeepSdlLog, nullptr);
  SdlLog().clear();
  if (!InitVideo()) return nullptr;
  SDL_Window* window = SDL_CreateWindow(program.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 720, 540,
                                        SDL_WINDOW_RESIZABLE);
  if (!window) {
    ReportWindowFailure();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    QuitWhenUnused();
    return nullptr;
  }
  SDL_Renderer* renderer = CreateRenderer(window);
  if (!renderer) {
    ReportWindowFailure();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    QuitWhenUnused();
    return nullptr;
  }
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  auto display = std::unique_ptr<WindowDisplay>(new WindowDisplay(window, renderer, program, wheel_keys));
  display->scales_lines_ = display->RendererName() == "software";
  return display;
}

WindowDisplay::~WindowDisplay() {
  Capture(false);
  if (texture_) SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  QuitWhenUnused();
}

SDL_Rect WindowDisplay::PictureRect() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_Rect r{0, 0, w, h};
  if (w * kAspectHeight > h * kAspectWidth) {
    r.w = h * kAspectWidth / kAspectHeight;
    r.x = (w - r.w) / 2;
  } else {
    r.h = w * kAspectHeight / kAspectWidth;
    r.y = (h - r.h) / 2;
  }
  return r;
}

std::string WindowDisplay::RendererName() const {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(renderer_, &info) == 0 && info.name ? info.name : "";
}

bool WindowDisplay::SameAsShown(const Frame& frame) const {
  if (shown_.empty() || frame.width != frame_width_ || frame.height != frame_height_) return false;
  if (frame.version != 0 && frame.version == shown_version_) return true;
  return shown_.size() == frame.pixels.size() &&
         std::memcmp(shown_.data(), frame.pixels.data(), shown_.size() * sizeof(uint32_t)) == 0;
}

void WindowDisplay::Present(const Frame& frame, const TextScanout& text) {
  pointer_.SetScreen(text.columns * 8, text.rows * 8);
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() < static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height))
    return;
  if (SameAsShown(frame)) {
    shown_version_ = frame.version;
    return;
  }
  shown_.assign(frame.pixels.begin(), frame.pixels.begin() + static_cast<ptrdiff_t>(frame.width) * frame.height);
  shown_version_ = frame.version;
  frame_width_ = frame.width;
  frame_height_ = frame.height;
  texture_current_ = false;
  drawn_ = false;
  if (std::chrono::steady_clock::now() - last_draw_ >= kMinDrawInterval) Draw();
}

namespace {

// Rows of 0x00RRGGBB pixels blended as (a * (256 - f) + b * f) / 256 per channel, four pixels
// at a time in 16-bit lanes (the compiler's vector types: SSE2 on x86-64).
void BlendRow(const uint32_t* a, const uint32_t* b, uint32_t f, uint32_t* out, int width) {
  using Bytes = uint8_t __attribute__((vector_size(16)));
  using Words = uint16_t __attribute__((vector_size(32)));
  const auto wf = static_cast<uint16_t>(f), wg = static_cast<uint16_t>(256 - f);
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    Bytes va, vb;
    std::memcpy(&va, a + x, sizeof va);
    std::memcpy(&vb, b + x, sizeof vb);
    const Words mixed = (__builtin_convertvector(va, Words) * wg + __builtin_convertvector(vb, Words) * wf) >> 8;
    const Bytes vo = __builtin_convertvector(mixed, Bytes);
    std::memcpy(out + x, &vo, sizeof vo);
  }
  for (; x < width; ++x) {
    const uint32_t rb = (((a[x] & 0xFF00FF) * wg + (b[x] & 0xFF00FF) * f) >> 8) & 0xFF00FF;
    const uint32_t gr = (((a[x] & 0x00FF00) * wg + (b[x] & 0x00FF00) * f) >> 8) & 0x00FF00;
    out[x] = rb | gr;
  }
}

}  // namespace

void WindowDisplay::ScaleInto(uint32_t* out, int pitch_pixels, int height) const {
  // Each line samples the frame at its centre, linearly between the two nearest lines, as the
  // renderer's linear scaling does.
  for (int y = 0; y < height; ++y) {
    const int64_t at = std::max<int64_t>(0, (static_cast<int64_t>(2 * y + 1) * frame_height_ * 256 / height - 256) / 2);
    const int a = std::min(static_cast<int>(at >> 8), frame_height_ - 1);
    const int b = std::min(a + 1, frame_height_ - 1);
    const auto f = static_cast<uint32_t>(at & 0xFF);
    uint32_t* line = out + static_cast<ptrdiff_t>(y) * pitch_pixels;
    const uint32_t* ra = shown_.data() + static_cast<ptrdiff_t>(a) * frame_width_;
    if (f == 0 || a == b)
      std::memcpy(line, ra, static_cast<size_t>(frame_width_) * sizeof(uint32_t));
    else
      BlendRow(ra, shown_.data() + static_cast<ptrdiff_t>(b) * frame_width_, f, line, frame_width_);
  }
}

// Brings the texture up to the frame shown. A renderer that draws on the processor scales by
// far the most of a frame's cost; the frame is scaled here to the picture's height, line by
// line, and the renderer copies it without scaling where the window is as wide as the frame.
bool WindowDisplay::UpdateTexture(const SDL_Rect& picture) {
  if (shown_.empty()) return false;
  const int height = scales_lines_ ? picture.h : frame_height_;
  if (height <= 0) return false;
  if (!texture_ || texture_width_ != frame_width_ || texture_height_ != height) {
    if (texture_) SDL_DestroyTexture(texture_);
    // 0x00RRGGBB, the frame's own layout: the upload is a plain copy.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, frame_width_, height);
    if (!texture_) return false;
    texture_width_ = frame_width_;
    texture_height_ = height;
    texture_current_ = false;
  }
  if (texture_current_) return true;
  if (scales_lines_) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
    ScaleInto(static_cast<uint32_t*>(pixels), pitch / 4, height);
    SDL_UnlockTexture(texture_);
  } else {
    SDL_UpdateTexture(texture_, nullptr, shown_.data(), frame_width_ * 4);
  }
  texture_current_ = true;
  return true;
}

void WindowDisplay::Draw() {
  last_draw_ = std::chrono::steady_clock::now();
  drawn_ = true;
  int out_w = 0, out_h = 0, win_w = 0, win_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  SDL_GetWindowSize(window_, &win_w, &win_h);
  SDL_Rect r = PictureRect();
  if (win_w > 0 && win_h > 0 && (out_w != win_w || out_h != win_h)) {  // a high-density screen
    r = SDL_Rect{r.x * out_w / win_w, r.y * out_h / win_h, r.w * out_w / win_w, r.h * out_h / win_h};
  }
  SDL_RenderClear(renderer_);
  if (UpdateTexture(r)) SDL_RenderCopy(renderer_, texture_, nullptr, &r);
  SDL_RenderPresent(renderer_);
  ++presents_;
}

void WindowDisplay::Capture(bool on) {
  if (on == captured_) return;
  // Relative mode hides the pointer, keeps it in the window and reports motion, not places.
  if (SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) != 0 && on) return;
  captured_ = on;
  if (on) return;
  // Buttons the program saw go down come up, or they would stay held.
  for (int button = 0; button < 3; ++button) {
    if (!(held_buttons_ & (1 << button))) continue;
    events_.Control(kFirstButtonControl + button, false, [button](HostInput& in) { in.MouseButton(button, false); });
  }
  held_buttons_ = 0;
}

void WindowDisplay::ShowTitle(bool followed) {
  const int state = captured_ ? 2 : followed ? 1 : 0;
  if (state == title_shown_) return;
  title_shown_ = state;
  std::string title = program_;
  if (state != 0) title += std::string(" - ") + (state == 2 ? kReleaseHint : kCaptureHint);
  SDL_SetWindowTitle(window_, title.c_str());
}

void WindowDisplay::Release() {
  Capture(false);
  ShowTitle(false);
}

void WindowDisplay::HandleKey(const SDL_Event& e) {
  const bool down = e.type == SDL_KEYDOWN;
  const SDL_Scancode s = e.key.keysym.scancode;
  if (s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER) {
    if (down && (e.key.keysym.mod & KMOD_ALT)) {
      if (!e.key.repeat) {
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      }
      enter_swallowed_ = true;
      return;
    }
    if (!down && enter_swallowed_) {
      enter_swallowed_ = false;
      return;
    }
  }
  if (s == SDL_SCANCODE_F10) {
    if (down && captured_ && (e.key.keysym.mod & KMOD_CTRL)) {
      Capture(false);
      f10_swallowed_ = true;
      return;
    }
    if (f10_swallowed_) {
      if (!down) f10_swallowed_ = false;
      return;
    }
  }
  // The keyboard model repeats a held key itself, from its make code.
  if (e.key.repeat) return;
  AppendWindowKey(s, down, codes_);
  auto send = [codes = codes_](HostInput& in) {
    for (uint8_t c : codes) in.ScanCode(c);
  };
  codes_.clear();
  events_.Control(s, down, std::move(send));
}

void WindowDisplay::HandleButton(const SDL_Event& e, HostInput& input) {
  int button = -1;
  if (e.button.button == SDL_BUTTON_LEFT) button = 0;
  if (e.button.button == SDL_BUTTON_RIGHT) button = 1;
  if (e.button.button == SDL_BUTTON_MIDDLE) button = 2;
  if (button < 0) return;
  const int bit = 1 << button;
  const bool down = e.type == SDL_MOUSEBUTTONDOWN;
  if (!down && (swallowed_buttons_ & bit)) {
    swallowed_buttons_ &= ~bit;
    return;
  }
  if (!captured_) {
    // The click that captures the mouse is the window's, not the program's.
    if (down && input.MouseFollowed()) {
      Capture(true);
      if (captured_) swallowed_buttons_ |= bit;
    }
    return;
  }
  if (down == ((held_buttons_ & bit) != 0)) return;
  held_buttons_ = down ? held_buttons_ | bit : held_buttons_ & ~bit;
  events_.Control(kFirstButtonControl + button, down, [button, down](HostInput& in) { in.MouseButton(button, down); });
}

void WindowDisplay::HandleEvent(const SDL_Event& e, HostInput& input) {
  switch (e.type) {
    case SDL_QUIT: input.CloseRequested(); break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Draw();
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Capture(false);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: HandleKey(e); break;
    case SDL_MOUSEMOTION:
      if (captured_) {
        const SDL_Rect r = PictureRect();
        const int dx = e.motion.xrel, dy = e.motion.yrel;
        events_.Other([this, dx, dy, r](HostInput& in) { pointer_.MoveBy(dx, dy, r.w, r.h, in); });
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: HandleButton(e, input); break;
    case SDL_MOUSEWHEEL:
      if (wheel_keys_ && e.wheel.y != 0) {
        const int away = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        QueueWheelTaps(events_, -away, SDL_SCANCODE_UP, SDL_SCANCODE_DOWN);
      }
      break;
    default: break;
  }
}

void WindowDisplay::Poll(HostInput& input) {
  const auto now = std::chrono::steady_clock::now();
  if (now < next_poll_) return;
  next_poll_ = now + kPollInterval;
  if (!drawn_ && now - last_draw_ >= kMinDrawInterval) Draw();
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e, input);
  // A program that stops following the mouse (it ended, or reset the driver) gives it back.
  const bool followed = input.MouseFollowed();
  if (captured_ && !followed) Capture(false);
  ShowTitle(followed);
  events_.Deliver(SDL_GetTicks(), input);
}

std::unique_ptr<Display> OpenWindowDisplay(const std::string& title, const std::string& library, bool wheel_keys,
                                           std::string& why) {
  return WindowDisplay::Open(title, wheel_keys, library, why);
}

std::unique_ptr<Display> MakeWindowDisplay(const std::string& title, bool wheel_keys) {
  return WindowDisplay::Open(title, wheel_keys);
}

}  // namespace quirn::host
