#pragma once
// The command processor of the virtual PC, which programs find through COMSPEC:
//
//   COMMAND.COM /C NAME.BAT ARGS   runs the batch file; on this platform a batch file is a
//                                   shell script, run by /bin/sh
//   COMMAND.COM /C PROGRAM ARGS    runs the program found by the DOS rules: the name as
//                                   given with its extension, else with .COM, .EXE, .BAT in
//                                   turn, first where the name points, then (for a bare
//                                   name) along PATH; "NAME." names an extensionless file
//   COMMAND.COM                    starts the user's interactive shell ($SHELL, else /bin/sh)
//
// Other options in front of /C are passed over. The exit code is the program's (130 for one ended by a signal); a name that is not found
// gives "Bad command or file name" and exit code 1.
#include <cstdint>
#include <string>
#include <vector>

namespace quirn {
class Machine;
}

namespace quirn::command_com {

// Its own block stays small, so that the programs it runs get the memory.
constexpr uint16_t kResidentParagraphs = 0x0100;

enum class Kind { kNotFound, kProgram, kBatch };

// The DOS path of the program `name` names, by the rules above.
Kind ResolveProgram(Machine& m, const std::string& name, std::string& path);

int CommandComMain(Machine& m, const std::vector<std::string>& args);

}  // namespace quirn::command_com
