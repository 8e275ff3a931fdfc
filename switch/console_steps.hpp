#pragma once
// The driver's dealings with the keyboard, the screen and the user.
#include <cstdint>
#include <string>
#include <vector>

namespace quirn {
class Machine;
}

namespace quirn::switcher {

// Waits up to `wait_ticks` BIOS ticks for a key, on the BIOS data area alone: the scan code of
// the one key taken from the buffer, 255 for a key held down that left nothing there, else 0.
uint8_t WaitForKey(Machine& m, int16_t wait_ticks);

// Blanks the active page of the colour text buffer and puts the page's cursor entry at 0,0.
void ClearScreen(Machine& m);

// The message lines for a RunResult that is not a normal end (none for codes without one).
std::vector<std::string> ResultMessage(uint16_t run_result);

// Pause after success, or beep, message and wait for Enter after a failure.
void ReportResult(Machine& m, uint16_t run_result, bool pause_after_run);

}  // namespace quirn::switcher
