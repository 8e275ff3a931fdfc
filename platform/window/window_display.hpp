#pragma once
// The window display: the rendered frame scaled into an SDL window at the shape of a VGA
// monitor's picture (4:3, letterboxed), host keys as scan codes, the wheel as Up and Down.
//
// The host pointer is the user's until a click in the window captures it, as PC emulators do,
// and only for a program that follows the mouse: the click itself is not the program's, the
// pointer is hidden and held in the window, and its moves reach the mouse driver as a mouse's
// motion. Ctrl+F10, or the window losing the focus, gives it back. The title names the
// program's file and says which of the two applies.
//
// A frame is put on the screen only when its picture differs from the one shown last; a window
// that shows a screen at rest costs nothing between the events it must answer.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/display.hpp"
#include "platform/host/host_event_queue.hpp"
#include "platform/host/pointer_motion.hpp"
#include "platform/window/square_tone.hpp"
#include "platform/window/window.hpp"

namespace quirn::host {

class WindowDisplay : public Display {
 public:
  static constexpr const char* kCaptureHint = "click to capture the mouse";
  static constexpr const char* kReleaseHint = "Ctrl+F10 releases the mouse";

  // nullptr when there is no graphical display. `program` names the window; `wheel_keys`: the
  // wheel's notches are taps of Up and Down (else the wheel does nothing).
  static std::unique_ptr<WindowDisplay> Open(const std::string& program, bool wheel_keys = true);
  // The same with SDL loaded from `library` (empty: Debian's SDL2); nullptr also when it cannot
  // be loaded, and `why` says which.
  static std::unique_ptr<WindowDisplay> Open(const std::string& program, bool wheel_keys, const std::string& library,
                                             std::string& why);
  ~WindowDisplay() override;

  std::string Name() const override { return "window"; }
  void Present(const Frame& frame, const TextScanout& text) override;
  bool WantsFrame() const override { return true; }
  void Poll(HostInput& input) override;
  void Tone(double hz) override { tone_.Set(hz); }
  void Release() override;

  // Where the frame is drawn, in window coordinates (the letterbox leaves the rest black).
  SDL_Rect PictureRect() const;
  // The SDL renderer that draws ("opengl", "software", ...), for measurements.
  std::string RendererName() const;
  // The pictures put on the screen so far.
  uint64_t PresentCount() const { return presents_; }
  bool Captured() const { return captured_; }

 private:
  WindowDisplay(SDL_Window* window, SDL_Renderer* renderer, std::string program, bool wheel_keys)
      : window_(window), renderer_(renderer), program_(std::move(program)), wheel_keys_(wheel_keys) {}
  void Draw();
  void HandleEvent(const SDL_Event& e, HostInput& input);
  void HandleKey(const SDL_Event& e);
  void HandleButton(const SDL_Event& e, HostInput& input);
  void Capture(bool on);
  void ShowTitle(bool followed);
  bool SameAsShown(const Frame& frame) const;
  bool UpdateTexture(const SDL_Rect& picture);
  // The frame shown scaled to `height` lines into `out`, `pitch_pixels` apart.
  void ScaleInto(uint32_t* out, int pitch_pixels, int height) const;

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  std::string program_;
  bool wheel_keys_;
  SDL_Texture* texture_ = nullptr;
  int texture_width_ = 0, texture_height_ = 0;
  bool texture_current_ = false;  // the texture holds the frame shown
  bool scales_lines_ = false;     // the frame is scaled to the picture's height here
  int frame_width_ = 0, frame_height_ = 0;
  // The picture in the texture: its version and pixels, so an unchanged frame is not drawn.
  uint64_t shown_version_ = 0;
  std::vector<uint32_t> shown_;
  uint64_t presents_ = 0;
  PointerMotion pointer_;
  bool captured_ = false;
  int held_buttons_ = 0;        // buttons the program has been told are down (bit per button)
  int swallowed_buttons_ = 0;   // buttons whose release belongs to a click the window took
  bool f10_swallowed_ = false;  // Ctrl+F10 released the mouse: its F10 is not the program's
  int title_shown_ = -1;        // 0 no hint, 1 capture hint, 2 release hint; -1 none yet
  bool drawn_ = true;  // false: the texture holds a frame not yet put on the screen
  std::chrono::steady_clock::time_point last_draw_{}, next_poll_{};
  bool enter_swallowed_ = false;  // Alt+Enter toggled full screen: its Enter is not the program's
  std::vector<uint8_t> codes_;
  HostEventQueue events_;
  SquareTone tone_;
};

}  // namespace quirn::host
