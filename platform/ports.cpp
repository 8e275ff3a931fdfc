/*
 * Finds the handler registered for a port, in separate maps for reads and writes, and calls it.
 */
#include "platform/ports.hpp"

namespace quirn {

uint8_t PortBus::In(uint16_t port) const {
  auto it = reads_.find(port);
  return it == reads_.end() ? uint8_t{0xFF} : it->second();
}

void PortBus::Out(uint16_t port, uint8_t value) const {
  auto it = writes_.find(port);
  if (it != writes_.end()) it->second(value);
}

}  // namespace quirn
