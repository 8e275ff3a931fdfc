/*
 * Wraps single BIOS, mouse driver and port requests for the viewer; no state is kept here between
 * calls.
 */
#include "viewmod/service_calls.hpp"

#include "platform/bios/bios_data_area.hpp"
#include "viewmod/pc.hpp"

namespace quirn::viewmod {

namespace {
constexpr uint8_t kMouseInterrupt = 0x33;
constexpr uint8_t kVideoInterrupt = 0x10;
constexpr uint16_t kPitControl = 0x43;
constexpr uint16_t kPitChannel0 = 0x40;
constexpr uint16_t kSpeakerPort = 0x61;
constexpr uint16_t kTopOfMemory = 0xA000;
}  // namespace

bool MouseCall(Machine& m, Registers& r) { return pc::Interrupt(m, kMouseInterrupt, r); }

void Bell(Machine& m) {
  Registers r;
  // AH 0Eh is teletype output, AL 07h the BEL character.
  r.ax = 0x0E07;
  pc::Interrupt(m, kVideoInterrupt, r);
}

uint16_t ReadPitCount(Machine& m) {
  pc::Out(m, kPitControl, 0x00);  // latch channel 0
  // The latched count comes out as two reads of the same port; leaving one out would put the next
  // reader out of step.
  const uint8_t low = pc::In(m, kPitChannel0);
  const uint8_t high = pc::In(m, kPitChannel0);
  return static_cast<uint16_t>(low | (high << 8));
}

void SpeakerOff(Machine& m) { pc::Out(m, kSpeakerPort, static_cast<uint8_t>(pc::In(m, kSpeakerPort) & ~0x03)); }

void EmptyKeyboardBuffer(Machine& m) {
  pc::Write16(m, bda::At(bda::kKeyboardHead), pc::Read16(m, bda::At(bda::kKeyboardTail)));
}

uint32_t BiosTicks(Machine& m) { return pc::Read32(m, bda::At(bda::kTimerTicks)); }

// Counts down from segment A000h: 40h paragraphs with 100h already taken begin at 9EC0h.
uint16_t TopOfMemoryBuffer(uint16_t paragraphs, uint16_t below) {
  return static_cast<uint16_t>(kTopOfMemory - below - paragraphs);
}

}  // namespace quirn::viewmod
