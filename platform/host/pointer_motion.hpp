#pragma once
// The host pointer's places turned into what a mouse reports: motion in mickeys at the driver's
// default ratio (8 mickeys per 8 pixels across, 16 per 8 pixels down). A program sets the
// driver's ranges to its own scale (the viewer's are far from the screen's) and reads motion,
// so places clipped into its ranges would not move it.
//
// The motion is the difference between places, not a sum of host deltas, so it never drifts:
// with the ranges of the driver's reset the driver's pointer stays on the host pointer's cell.
// Before the first place the pointer is taken to be in the middle of the screen, where the
// reset puts the driver's pointer; a program that moved it elsewhere first sees it offset.
#include "platform/host/display.hpp"

namespace quirn::host {

class PointerMotion {
 public:
  // The screen in driver pixels (8 per character cell both ways).
  void SetScreen(int width, int height);
  // The host pointer at (x, y) of an area of `width` x `height` host units (window pixels of
  // the picture, terminal cells) that shows the whole screen; beyond it counts as its edge.
  void MoveTo(int x, int y, int width, int height, HostInput& input);
  // Takes (x, y) of such an area as the pointer's place without any motion: a drag in the
  // terminal moves the mouse from where its button went down.
  void PlaceAt(int x, int y, int width, int height);
  // Motion of (dx, dy) host units of such an area (a captured pointer, which has no place),
  // at the same scale; what is less than a mickey is carried to the next move.
  void MoveBy(int dx, int dy, int width, int height, HostInput& input);

  static constexpr int kMickeysPerPixelX = 1;  // 8 per 8 pixels
  static constexpr int kMickeysPerPixelY = 2;  // 16 per 8 pixels

 private:
  int screen_width_ = 640, screen_height_ = 200;
  bool placed_ = false;
  int last_x_ = 0, last_y_ = 0;  // in mickeys from the screen's top left
  long long carry_x_ = 0, carry_y_ = 0;  // MoveBy's parts of a mickey, in 1/width and 1/height
};

}  // namespace quirn::host
