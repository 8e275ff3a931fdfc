#pragma once
// The window display: the rendered frame scaled into an SDL window at the shape of a VGA
// monitor's picture (4:3, letterboxed), host keys as scan codes, the pointer as a mouse's motion.
#include <SDL2/SDL.h>

#include <chrono>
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
  // nullptr when there is no graphical display or SDL cannot be loaded from `library` (empty:
  // Debian's SDL2); `why` says which.
  static std::unique_ptr<WindowDisplay> Open(const std::string& title, const std::string& library = "");
  static std::unique_ptr<WindowDisplay> Open(const std::string& title, const std::string& library, std::string& why);
  ~WindowDisplay() override;

  std::string Name() const override { return "window"; }
  void Present(const Frame& frame, const TextScanout& text) override;
  bool WantsFrame() const override { return true; }
  void Poll(HostInput& input) override;
  void Tone(double hz) override { tone_.Set(hz); }

  // Where the frame is drawn, in window coordinates (the letterbox leaves the rest black).
  SDL_Rect PictureRect() const;
  // The SDL renderer that draws ("opengl", "software", ...), for measurements.
  std::string RendererName() const;

 private:
  WindowDisplay(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}
  void Draw();
  void HandleEvent(const SDL_Event& e, HostInput& input);
  void MouseTo(int x, int y);

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  int frame_width_ = 0, frame_height_ = 0;
  PointerMotion pointer_;
  bool drawn_ = true;  // false: the texture holds a frame not yet put on the screen
  std::chrono::steady_clock::time_point last_draw_{}, next_poll_{};
  bool enter_swallowed_ = false;  // Alt+Enter toggled full screen: its Enter is not the program's
  std::vector<uint8_t> codes_;
  HostEventQueue events_;
  SquareTone tone_;
};

}  // namespace quirn::host
