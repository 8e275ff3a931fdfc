#include "platform/window/window_display.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "platform/window/sdl_library.hpp"
#include "platform/window/window_keys.hpp"

namespace quirn::host {

namespace {

using std::chrono::milliseconds;

// A clock that runs ahead of real time (virtual time) can ask for far more frames than a screen
// shows; frames closer than this are drawn once, the latest of them.
constexpr milliseconds kMinDrawInterval{5};
// Window events need no finer grain than this; pumping them costs a round trip to the server.
constexpr milliseconds kPollInterval{1};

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

std::unique_ptr<WindowDisplay> WindowDisplay::Open(const std::string& title, const std::string& library) {
  std::string why;
  return Open(title, library, why);
}

std::unique_ptr<WindowDisplay> WindowDisplay::Open(const std::string& title, const std::string& library, std::string& why) {
  if (!LoadSdl(library.empty() ? kSdlLibrary : library, why)) return nullptr;
  why = "no graphical display can be opened";
  // The process's signals stay ours (the terminal is given back, and SIGINT ends the program).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // The click that brings the window to the front is the program's too.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_LogSetOutputFunction(KeepSdlLog, nullptr);
  SdlLog().clear();
  if (!InitVideo()) return nullptr;
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 720, 540,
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
  return std::unique_ptr<WindowDisplay>(new WindowDisplay(window, renderer));
}

WindowDisplay::~WindowDisplay() {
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

void WindowDisplay::Present(const Frame& frame, const TextScanout& text) {
  pointer_.SetScreen(text.columns * 8, text.rows * 8);
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() < static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height))
    return;
  if (!texture_ || frame.width != frame_width_ || frame.height != frame_height_) {
    if (texture_) SDL_DestroyTexture(texture_);
    // 0x00RRGGBB, the frame's own layout: the upload is a plain copy.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                 frame.height);
    if (!texture_) return;
    frame_width_ = frame.width;
    frame_height_ = frame.height;
  }
  SDL_UpdateTexture(texture_, nullptr, frame.pixels.data(), frame.width * 4);
  drawn_ = false;
  if (std::chrono::steady_clock::now() - last_draw_ >= kMinDrawInterval) Draw();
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
  if (texture_) SDL_RenderCopy(renderer_, texture_, nullptr, &r);
  SDL_RenderPresent(renderer_);
}

void WindowDisplay::MouseTo(int x, int y) {
  const SDL_Rect r = PictureRect();
  if (r.w <= 0 || r.h <= 0) return;
  events_.Other([this, x, y, r](HostInput& in) { pointer_.MoveTo(x - r.x, y - r.y, r.w, r.h, in); });
}

void WindowDisplay::HandleEvent(const SDL_Event& e, HostInput& input) {
  switch (e.type) {
    case SDL_QUIT: input.CloseRequested(); break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Draw();
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      const SDL_Scancode s = e.key.keysym.scancode;
      if (s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER) {
        if (down && (e.key.keysym.mod & KMOD_ALT)) {
          if (!e.key.repeat) {
            const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
            SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
          }
          enter_swallowed_ = true;
          break;
        }
        if (!down && enter_swallowed_) {
          enter_swallowed_ = false;
          break;
        }
      }
      // The keyboard model repeats a held key itself, from its make code.
      if (e.key.repeat) break;
      AppendWindowKey(s, down, codes_);
      auto send = [codes = codes_](HostInput& in) {
        for (uint8_t c : codes) in.ScanCode(c);
      };
      codes_.clear();
      events_.Control(s, down, std::move(send));
      break;
    }
    case SDL_MOUSEMOTION: MouseTo(e.motion.x, e.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int button = -1;
      if (e.button.button == SDL_BUTTON_LEFT) button = 0;
      if (e.button.button == SDL_BUTTON_RIGHT) button = 1;
      if (e.button.button == SDL_BUTTON_MIDDLE) button = 2;
      if (button < 0) break;
      MouseTo(e.button.x, e.button.y);
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      events_.Control(kFirstButtonControl + button, down, [button, down](HostInput& in) { in.MouseButton(button, down); });
      break;
    }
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
  events_.Deliver(SDL_GetTicks(), input);
}

std::unique_ptr<Display> OpenWindowDisplay(const std::string& title, const std::string& library, std::string& why) {
  return WindowDisplay::Open(title, library, why);
}

std::unique_ptr<Display> MakeWindowDisplay(const std::string& title) { return WindowDisplay::Open(title); }

}  // namespace quirn::host
