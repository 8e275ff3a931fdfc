// The host build's ports (common/pc_ports.hpp): the platform's virtual PC.
#include "common/pc_ports.hpp"

#include "platform/machine.hpp"

namespace quirn::pc {

uint8_t In(Machine& m, uint16_t port) { return m.In(port); }
void Out(Machine& m, uint16_t port, uint8_t value) { m.Out(port, value); }
void Cli(Machine& m) { m.Cli(); }
void Sti(Machine& m) { m.Sti(); }
void Idle(Machine& m) { m.Idle(); }
bool HasVga(Machine& m) { return m.settings.HasVga(); }

}  // namespace quirn::pc
