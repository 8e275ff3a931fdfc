#include "common/standard_options.hpp"

#include <cstdio>
#include <string>

namespace quirn {

std::string_view SuiteVersion() { return QUIRN_VERSION; }

std::optional<int> AnswerStandardOption(int argc, char** argv, std::string_view program, std::string_view help) {
  if (argc != 2) return std::nullopt;
  const std::string_view option = argv[1];
  std::string text;
  if (option == "--version")
    text = std::string(program) + " (Quirn tools) " + std::string(SuiteVersion()) + "\n";
  else if (option == "--help" && !help.empty())
    text = help;
  else
    return std::nullopt;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // A full or closed standard output is a failure the caller should see in the exit code.
  return std::fflush(stdout) == 0 && written ? 0 : 1;
}

}  // namespace quirn
