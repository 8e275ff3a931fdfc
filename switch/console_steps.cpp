#include "switch/console_steps.hpp"

#include "platform/bios/bios_data_area.hpp"
#include "platform/machine.hpp"
#include "switch/service_calls.hpp"

namespace quirn::switcher {

uint8_t WaitForKey(Machine& m, int16_t wait_ticks) {
  Memory& mem = m.memory;
  const auto target = static_cast<uint16_t>(mem.Read16(bda::At(bda::kTimerTicks)) + static_cast<uint16_t>(wait_ticks));
  // The head is read once; a key has arrived as soon as the tail differs from it.
  const uint16_t head = mem.Read16(bda::At(bda::kKeyboardHead));
  while (mem.Read16(bda::At(bda::kKeyboardTail)) == head && target > mem.Read16(bda::At(bda::kTimerTicks))) m.Idle();
  if (mem.Read16(bda::At(bda::kKeyboardTail)) != head) {
    // A buffer entry is the character byte followed by the scan code.
    const uint8_t scan = mem.Read8(bda::At(static_cast<uint16_t>(head + 1)));
    uint16_t next = static_cast<uint16_t>(head + 2);
    // The buffer is a ring whose last entry lies at 3Ch, so 3Eh wraps to its start.
    if (next > 0x3C) next = bda::kKeyboardBuffer;
    mem.Write16(bda::At(bda::kKeyboardHead), next);
    return scan;
  }
  // Releasing a key sends its scan code with bit 7 set, so a lower value on the keyboard port
  // means a key is down.
  return m.In(0x60) <= 0x80 ? 255 : 0;
}

void ClearScreen(Machine& m) {
  Memory& mem = m.memory;
  const uint8_t page = mem.Read8(bda::At(bda::kActivePage));
  mem.Write16(bda::At(static_cast<uint16_t>(bda::kCursorPositions + 2 * page)), 0);
  const uint16_t start = mem.Read16(bda::At(bda::kPageOffset));
  // The page size is in bytes and a cell takes two: 4096 bytes are 2048 cells, each set to a
  // grey-on-black blank.
  const uint16_t words = mem.Read16(bda::At(bda::kPageSize)) / 2;
  for (uint16_t i = 0; i < words; ++i) mem.Write16(FarPtr{0xB800, static_cast<uint16_t>(start + 2 * i)}, 0x0720);
}

std::vector<std::string> ResultMessage(uint16_t r) {
  const std::string lead = "Switch-Error:";
  const uint8_t high = static_cast<uint8_t>(r >> 8);
  const uint8_t low = static_cast<uint8_t>(r);
  switch (r) {
    case 0x0101: case 0x0102: case 0x0500: case 0x0501: case 0x0502:
      return {"Switch-Error:Swap-Error !!!"};
    case 0x0207:
      return {lead, "COMMAND.COM not found !!!"};
    case 0x0400:
      return {lead, "Error allocating Environment-Buffer !!!"};
    case 0x0600:
      return {lead, "Redirection Syntax-Error !!!"};
    default:
      break;
  }
  if (r >= 0x0200 && r <= 0x0206) return {lead, "Program-File not found !!!"};
  // 0600h was already answered above as a syntax error; 0602h arrives here and reports DOS error
  // 2.
  if (high == 0x06) return {lead, "DOS-ERROR Nr.: " + std::to_string(low) + " !!!"};
  if (high == 0x03) return {lead, "DOS-EXEC-ERROR Nr.: " + std::to_string(low) + " !!!"};
  return {};
}

void ReportResult(Machine& m, uint16_t run_result, bool pause_after_run) {
  Registers r;
  if ((run_result >> 8) == 0) {
    if (pause_after_run) {
      // Function 0 of INT 16h blocks until a key is pressed.
      r.ax = 0x0000;
      m.Interrupt(0x16, r);
    }
    return;
  }
  // Teletype output of character 7 sounds the beep.
  r.ax = 0x0E07;
  m.Interrupt(0x10, r);
  for (const std::string& line : ResultMessage(run_result)) m.runtime.WriteLn(line);
  // One line from standard input, discarded: the user presses Enter.
  uint8_t c = 0;
  uint32_t got = 0;
  // A read error or the end of the input also ends the wait, so redirected input cannot hang it.
  while (m.dos.Read(0, std::span<uint8_t>(&c, 1), got) == 0 && got == 1 && c != '\n' && c != '\r') {
  }
}

}  // namespace quirn::switcher
