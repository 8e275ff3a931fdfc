#pragma once
// Test aid of the DOS build: the text screen as the VGA scans it out, written to a file in the
// `cells` format of the host build's input script (platform/host/cells_dump.hpp), so that a
// run in an emulator can be compared with the host build's run for the same keys.
namespace quirn::real_pc {

// False when the file cannot be written whole.
bool WriteCellsSnapshot(const char* path);

}  // namespace quirn::real_pc
