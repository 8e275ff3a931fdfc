// The retrace edges a polling loop is woken for: the start and end of each frame's vertical
// retrace, at 70 Hz with 449 lines (retrace lines 412 and 413) unless the timing says other.
#include <gtest/gtest.h>

#include "platform/clock.hpp"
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

// The real clock as a time-shared host gives it: each read of the port takes a microsecond, and
// a sleep ends `lateness` microseconds after the time asked for.
class LateClock final : public Clock {
 public:
  explicit LateClock(uint64_t lateness) : lateness_(lateness) {}
  uint64_t NowMicros() const override { return now_; }
  void Wait(uint64_t micros) override {
    now_ += micros + lateness_;
    ++sleeps_;
  }
  bool IsVirtual() const override { return false; }
  void Work(uint64_t micros) { now_ += micros; }
  int sleeps() const { return sleeps_; }

 private:
  uint64_t lateness_;
  uint64_t now_ = 0;
  int sleeps_ = 0;
};

// A program's "wait for the end of the retrace, then for its start" on the real clock sleeps to
// each edge instead of spinning, and sees every frame's retrace once, however late the host
// wakes it (a wake after the two lines of the pulse still reports the pulse).
TEST(RetraceTiming, RealClockPollingSleepsToTheEdgeAndSeesEveryRetrace) {
  const ScanTiming t;
  const double frame = t.FrameMicros();
  const double start = t.retrace_start * t.LineMicros();
  for (const uint64_t lateness : {0, 20, 60, 200, 900}) {
    SCOPED_TRACE(lateness);
    LateClock clock(lateness);
    VgaInputStatus status(clock);
    auto read = [&] {
      clock.Work(1);
      return status.Read(t).vertical_retrace();
    };
    int reads = 0;
    for (int n = 0; n < 20; ++n) {
      while (read()) ++reads;
      while (!read()) ++reads;
      // The retrace of frame n is seen at its start or as late as the host woke.
      const double seen = static_cast<double>(clock.NowMicros()) - (static_cast<double>(n) * frame + start);
      EXPECT_GE(seen, 0.0) << n;
      EXPECT_LE(seen, static_cast<double>(lateness) + 3.0) << n;
      clock.Work(5000);  // the frame's own work
    }
    EXPECT_LE(reads, 20 * 5) << "polling spun instead of sleeping";
    EXPECT_LE(clock.sleeps(), 20 * 2);
  }
}

}  // namespace
}  // namespace quirn
