/*
 * Tracks eight interrupt lines in three bytes: requested, masked and in service. NextRequest picks
 * a line, Acknowledge moves it into service, and an end-of-interrupt command at port 20h finishes
 * it.
 */
#include "platform/hardware/pic.hpp"

#include "platform/ports.hpp"

namespace quirn {

Pic::Pic(PortBus& ports) {
  ports.OnWrite(0x20, [this](uint8_t v) { WriteCommand(v); });
  ports.OnRead(0x20, [this] { return ReadCommand(); });
  ports.OnWrite(0x21, [this](uint8_t v) { WriteData(v); });
  ports.OnRead(0x21, [this] { return imr_; });
}

int Pic::NextRequest() const {
  const uint8_t pending = irr_ & static_cast<uint8_t>(~imr_);
  if (pending == 0) return -1;
  for (int irq = 0; irq < 8; ++irq) {
    // Checked before the request, so a line in service holds back itself and the lines after it:
    // with IRQ 1 in service, IRQ 0 still gets through and IRQ 3 waits.
    if (isr_ & Bit(irq)) return -1;
    if (pending & Bit(irq)) return irq;
  }
  return -1;
}

uint8_t Pic::Acknowledge(int irq) {
  irr_ &= static_cast<uint8_t>(~Bit(irq));
  isr_ |= Bit(irq);
  return static_cast<uint8_t>(vector_base_ + irq);
}

void Pic::WriteCommand(uint8_t v) {
  if (v & 0x10) {  // ICW1
    single_ = (v & 0x02) != 0;
    icw4_ = (v & 0x01) != 0;
    imr_ = 0;
    isr_ = 0;
    read_isr_ = false;
    init_step_ = 2;
    return;
  }
  if ((v & 0x18) == 0x08) {  // OCW3
    if (v & 0x02) read_isr_ = (v & 0x01) != 0;
    return;
  }
  // OCW2: only the end-of-interrupt commands matter here.
  const uint8_t command = v & 0xE0;
  if (command == 0x20) {  // non-specific: the highest priority in service
    for (int irq = 0; irq < 8; ++irq)
      if (isr_ & Bit(irq)) {
        EndOfInterrupt(irq);
        break;
      }
  } else if (command == 0x60) {
    EndOfInterrupt(v & 0x07);
  }
}

void Pic::WriteData(uint8_t v) {
  switch (init_step_) {
    case 2:
      // The low three bits are dropped to leave room for the line number: base 08h and IRQ 1 give
      // vector 09h.
      vector_base_ = v & 0xF8;
      init_step_ = single_ ? (icw4_ ? 4 : 0) : 3;
      return;
    case 3:
      init_step_ = icw4_ ? 4 : 0;
      return;
    case 4:
      init_step_ = 0;
      return;
    default:
      imr_ = v;
  }
}

}  // namespace quirn
