#pragma once
// The programmable interrupt controller (8259A, master only: IRQ 0-7).
//
//   20h write  ICW1 (bit 4 set) starts initialisation; OCW2: 20h non-specific EOI,
//              60h+n specific EOI of IRQ n; OCW3: 0Ah/0Bh select IRR/ISR for reads of 20h
//   20h read   the request (IRR) or in-service (ISR) register, as OCW3 selected
//   21h r/w    the mask register (IMR); during initialisation ICW2 (vector base), ICW3, ICW4
//
// Priorities are fixed, IRQ 0 highest. A request is delivered only when it is unmasked and no
// request of the same or a higher priority is in service, so a routine is never re-entered for
// its own IRQ before it has sent the end of interrupt.
#include <cstdint>

namespace quirn {

class PortBus;

class Pic {
 public:
  explicit Pic(PortBus& ports);

  // Request lines. Lower withdraws a request that has not been taken yet (the keyboard
  // controller's output buffer was read by polling).
  void Raise(int irq) { irr_ |= Bit(irq); }
  void Lower(int irq) { irr_ &= static_cast<uint8_t>(~Bit(irq)); }

  // The IRQ the processor would take now, or -1.
  int NextRequest() const;
  // The processor takes `irq`: its request becomes in service. Returns the interrupt vector.
  uint8_t Acknowledge(int irq);
  // Ends the routine of `irq` as a specific EOI would.
  void EndOfInterrupt(int irq) { isr_ &= static_cast<uint8_t>(~Bit(irq)); }

  bool Requested(int irq) const { return (irr_ & Bit(irq)) != 0; }
  bool InService(int irq) const { return (isr_ & Bit(irq)) != 0; }
  uint8_t mask() const { return imr_; }
  uint8_t vector_base() const { return vector_base_; }

 private:
  static constexpr uint8_t Bit(int irq) { return static_cast<uint8_t>(1u << (irq & 7)); }
  void WriteCommand(uint8_t v);
  void WriteData(uint8_t v);
  uint8_t ReadCommand() const { return read_isr_ ? isr_ : irr_; }

  uint8_t irr_ = 0;
  uint8_t isr_ = 0;
  uint8_t imr_ = 0xB8;  // as the BIOS leaves it: timer, keyboard, cascade and floppy unmasked
  uint8_t vector_base_ = 0x08;
  bool read_isr_ = false;
  // Initialisation words still expected on 21h after ICW1: 2 (ICW2), 3 (ICW3), 4 (ICW4), 0 none.
  int init_step_ = 0;
  bool single_ = false;
  bool icw4_ = false;
};

}  // namespace quirn
