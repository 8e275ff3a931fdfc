#pragma once
// The two options every program of the suite answers when one of them is its only argument:
// --help (the usage and the notes for Linux on standard output) and --version (one line with
// the suite's version). Any other command line keeps its meaning, so a file named --help is
// reached as ./--help.
#include <optional>
#include <string_view>

namespace quirn {

// The suite's version, from the build.
std::string_view SuiteVersion();

// The exit code when argv holds one of the two options alone, else nothing. An empty `help`
// leaves --help to the program, which answers it itself.
std::optional<int> AnswerStandardOption(int argc, char** argv, std::string_view program, std::string_view help);

}  // namespace quirn
