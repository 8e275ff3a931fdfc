/*
 * Checks the queue that holds a release back until 40 ms after its press was handed on, without
 * ever changing the order of events. Each step queues events from a short script, calls Deliver
 * with a made-up time and compares what the queued callbacks wrote to a log.
 */
#include "platform/host/host_event_queue.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fake_host_input.hpp"

namespace quirn::host {
namespace {

// Events added ("+A" A pressed, "-A" released, "~" motion), then what is handed on at `at` ms.
struct Step {
  const char* add;
  uint32_t at;
  const char* delivered;
};
struct Case {
  const char* name;
  std::vector<Step> steps;
};

TEST(HostEventQueue, ReleasesWaitUntilTheirPressIsOldEnoughAndOrderIsKept) {
  // In the fourth case B is handed on at 30, so its release is due at 70; the release of A, due
  // already, waits behind it.
  const Case cases[] = {
      {"a tap: the release waits 40 ms from when the press was handed on",
       {{"+A -A", 1000, "A down"}, {"", 1039, ""}, {"", 1040, "A up"}}},
      {"what follows a held release waits behind it", {{"+A -A +B ~", 0, "A down"}, {"", 20, ""}, {"", 40, "A up B down motion"}}},
      {"a release long after its press goes at once", {{"+A", 0, "A down"}, {"-A", 100, "A up"}}},
      {"each control counts from its own press",
       {{"+A", 0, "A down"}, {"+B -B -A", 30, "B down"}, {"", 69, ""}, {"", 70, "B up A up"}}},
      {"a release whose press was never seen goes at once", {{"-A ~", 5, "A up motion"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostEventQueue q;
    std::string log;
    test::RecordingInput input;
    for (const Step& s : c.steps) {
      std::istringstream words(s.add);
      for (std::string w; words >> w;) {
        // The text is captured by value because the callback runs later, in Deliver, when the word
        // it came from is gone.
        auto note = [&log](std::string what) {
          return [&log, what](HostInput&) { log += (log.empty() ? "" : " ") + what; };
        };
        if (w == "~")
          q.Other(note("motion"));
        else
          q.Control(w[1], w[0] == '+', note(w.substr(1) + (w[0] == '+' ? " down" : " up")));
      }
      q.Deliver(s.at, input);
      EXPECT_EQ(log, s.delivered) << "at " << s.at;
      log.clear();
    }
    EXPECT_TRUE(q.Empty());
  }
}

}  // namespace
}  // namespace quirn::host
