#pragma once
// SWITCH, the program switcher: a menu from SWITCH.INI beside the program, a timed key wait that
// picks an entry, and a run of the entry's program while the switcher is swapped out.
#include <cstdint>
#include <string>
#include <vector>

namespace quirn {
class Machine;
}

namespace quirn::switcher {

// What the switcher's executable asks DOS for: its image and 1,216 paragraphs beyond it.
constexpr uint16_t kImageParagraphs = 1088;
constexpr uint16_t kProgramParagraphs = kImageParagraphs + 1216;

int SwitchMain(Machine& m, const std::vector<std::string>& args);
// Runs SwitchMain as a program: its exit code, the exit procedures run.
int RunSwitch(Machine& m);

}  // namespace quirn::switcher
