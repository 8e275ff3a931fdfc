// The retrace edges a polling loop is woken for: the start and end of each frame's vertical
// retrace, at 70 Hz with 449 lines (retrace lines 412 and 413) unless the timing says other.
#include <gtest/gtest.h>

#include "platform/hardware/vga/vga_input_status.hpp"

namespace quirn {
namespace {

TEST(RetraceTiming, NextEdgeIsTheRetraceStartOrEndAhead) {
  const ScanTiming t;
  const double line = 1e6 / 70.0 / 449.0;
  const double frame = 1e6 / 70.0;
  struct Case {
    double at;
    double edge;
  } cases[] = {
      {0.0, 412 * line},                     // top of the picture: the coming retrace
      {412 * line - 0.5, 412 * line},        // just before it starts
      {412 * line + 1.0, 414 * line},        // inside it: its end
      {414 * line + 1.0, frame + 412 * line},  // after it: the next frame's
      {3 * frame + 10.0, 3 * frame + 412 * line},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(t.NextRetraceEdge(c.at), c.edge, 1e-6) << c.at;
    // At the edge found, the retrace bit really changes.
    EXPECT_NE(t.StatusAt(c.edge - 0.01).vertical_retrace(), t.StatusAt(c.edge + 0.01).vertical_retrace()) << c.at;
  }
}

TEST(RetraceTiming, FollowsAnotherRefreshRate) {
  ScanTiming t;
  t.refresh_hz = 60.0;
  t.lines_per_frame = 525;
  t.retrace_start = 490;
  const double line = 1e6 / 60.0 / 525.0;
  EXPECT_NEAR(t.NextRetraceEdge(100.0), 490 * line, 1e-6);
  EXPECT_NEAR(t.NextRetraceEdge(490 * line), 492 * line, 1e-6);
}

}  // namespace
}  // namespace quirn
