/*
 * Scales host pointer places or deltas to mickeys and passes HostInput only motion that is not
 * zero. MoveTo and PlaceAt both store the last place, so either one sets the base for the next
 * MoveTo. MoveBy works from its own carried remainder and leaves that place alone.
 */
#include "platform/host/pointer_motion.hpp"

#include <algorithm>

namespace quirn::host {

namespace {

// The place in `units` parts of the area, clamped to the last whole part.
int Scaled(int at, int extent, int units) {
  if (extent <= 0 || units <= 0) return 0;
  // Widened before multiplying so the product does not overflow int: 400 of 800 in 640 units gives
  // 320, and 800 of 800 is held at 639.
  const long long v = static_cast<long long>(std::max(at, 0)) * units / extent;
  return static_cast<int>(std::min<long long>(v, units - 1));
}

}  // namespace

void PointerMotion::SetScreen(int width, int height) {
  if (width <= 0 || height <= 0) return;
  screen_width_ = width;
  screen_height_ = height;
}

void PointerMotion::MoveTo(int x, int y, int width, int height, HostInput& input) {
  const int mx = Scaled(x, width, screen_width_ * kMickeysPerPixelX);
  const int my = Scaled(y, height, screen_height_ * kMickeysPerPixelY);
  if (!placed_) {
    placed_ = true;
    last_x_ = screen_width_ / 2 * kMickeysPerPixelX;
    last_y_ = screen_height_ / 2 * kMickeysPerPixelY;
  }
  const int dx = mx - last_x_, dy = my - last_y_;
  last_x_ = mx;
  last_y_ = my;
  if (dx != 0 || dy != 0) input.MouseMotion(dx, dy);
}

void PointerMotion::PlaceAt(int x, int y, int width, int height) {
  placed_ = true;
  last_x_ = Scaled(x, width, screen_width_ * kMickeysPerPixelX);
  last_y_ = Scaled(y, height, screen_height_ * kMickeysPerPixelY);
}

void PointerMotion::MoveBy(int dx, int dy, int width, int height, HostInput& input) {
  if (width <= 0 || height <= 0) return;
  carry_x_ += static_cast<long long>(dx) * screen_width_ * kMickeysPerPixelX;
  carry_y_ += static_cast<long long>(dy) * screen_height_ * kMickeysPerPixelY;
  const auto mx = static_cast<int>(carry_x_ / width), my = static_cast<int>(carry_y_ / height);
  // Division truncates toward zero, so the remainder keeps its sign. With width 1000 and a 640
  // screen, dx 1 carries 640; another makes 1280, one mickey with 280 left.
  carry_x_ -= static_cast<long long>(mx) * width;
  carry_y_ -= static_cast<long long>(my) * height;
  if (mx != 0 || my != 0) input.MouseMotion(mx, my);
}

}  // namespace quirn::host
