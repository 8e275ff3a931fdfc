#pragma once
// The VGA as the programs see it through its ports. The parts own their registers; this device
// claims the ports and routes each access to its part.
//
//   3C0h write  attribute controller address/data (flip-flop)   3C1h read  attribute data
//   3C7h write  DAC read index    3C8h write  DAC write index    3C9h r/w   DAC data
//   3DAh read   input status 1 (reading it resets the attribute flip-flop)
#include <cstdint>

#include "platform/hardware/vga_attribute.hpp"
#include "platform/hardware/vga_dac.hpp"
#include "platform/hardware/vga_input_status.hpp"

namespace quirn {

class Clock;
class PortBus;

class Vga {
 public:
  // A machine without a VGA leaves the ports unclaimed (`attached` false).
  Vga(PortBus& ports, const Clock& clock, bool attached = true);

  VgaAttributeController& attribute() { return attribute_; }
  VgaDac& dac() { return dac_; }
  const VgaAttributeController& attribute() const { return attribute_; }
  const VgaDac& dac() const { return dac_; }

 private:
  VgaAttributeController attribute_;
  VgaDac dac_;
  VgaInputStatus input_status_;
};

}  // namespace quirn
