/*
 * Binds the attribute controller, the DAC and input status 1 to their ports, or claims nothing
 * when not attached. The handlers capture `this`, so the device must stay in place while the bus
 * can call them.
 */
#include "platform/hardware/vga.hpp"

#include "platform/ports.hpp"

namespace quirn {

Vga::Vga(PortBus& ports, const Clock& clock, bool attached) : input_status_(clock) {
  if (!attached) return;
  ports.OnWrite(0x3C0, [this](uint8_t v) { attribute_.WritePort(v); });
  ports.OnRead(0x3C1, [this] { return attribute_.ReadData(); });
  ports.OnWrite(0x3C7, [this](uint8_t v) { dac_.SetReadIndex(v); });
  ports.OnWrite(0x3C8, [this](uint8_t v) { dac_.SetWriteIndex(v); });
  ports.OnRead(0x3C9, [this] { return dac_.ReadData(); });
  ports.OnWrite(0x3C9, [this](uint8_t v) { dac_.WriteData(v); });
  ports.OnRead(0x3DA, [this] {
    attribute_.ResetFlipFlop();
    return input_status_.Read().value;
  });
}

}  // namespace quirn
