#pragma once
// What --help shows for each program: its usage as the program gives it, then what a user on
// Linux needs to know besides (where files are looked for, the exit codes, the manual page).
#include <string_view>

namespace quirn::help {

extern const std::string_view kQuirnCfg;
extern const std::string_view kTabSqz;
extern const std::string_view kSwitch;
extern const std::string_view kSelfShow;
extern const std::string_view kQuirnM;
extern const std::string_view kCommandCom;

}  // namespace quirn::help
