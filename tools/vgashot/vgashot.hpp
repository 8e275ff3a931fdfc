#pragma once
// vgashot SCRIPT OUT.png: applies a script of BIOS calls, port accesses and memory writes to a
// fresh machine in text mode 3 and writes the frame the VGA then scans out as a PNG.
#include <cstdio>
#include <string>
#include <vector>

namespace quirn {
class Machine;
}

namespace quirn::vgashot {

// One script line applied to `m`; false with `error` set when the line is malformed.
bool ApplyScriptLine(Machine& m, const std::string& line, std::string& error);

// `args` without the program name; the help goes to `out`, messages to `err`.
int VgashotMain(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace quirn::vgashot
