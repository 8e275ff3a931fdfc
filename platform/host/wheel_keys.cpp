/*
 * Turns each wheel notch into a queued press and release of one key, the sign choosing the key and
 * zero queueing nothing.
 */
#include "platform/host/wheel_keys.hpp"

#include <cstdlib>
#include <vector>

#include "platform/host/pc_keys.hpp"

namespace quirn::host {

void QueueWheelTaps(HostEventQueue& queue, int notches, int up_control, int down_control) {
  const PcKey key = notches < 0 ? keys::kUp : keys::kDown;
  const int control = notches < 0 ? up_control : down_control;
  for (int i = std::abs(notches); i > 0; --i) {
    for (const bool down : {true, false}) {
      std::vector<uint8_t> codes;
      down ? AppendMake(codes, key) : AppendBreak(codes, key);
      // The callback keeps its own copy of the codes, as the vector ends with this pass.
      queue.Control(
          control, down,
          [codes](HostInput& in) {
            for (const uint8_t c : codes) in.ScanCode(c);
          },
          kWheelTapMillis);
    }
  }
}

}  // namespace quirn::host
