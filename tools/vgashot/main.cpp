/*
 * Answers the standard options first and otherwise passes the arguments after the program name to
 * VgashotMain.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "common/standard_options.hpp"
#include "tools/vgashot/vgashot.hpp"

int main(int argc, char** argv) {
  if (auto done = quirn::AnswerStandardOption(argc, argv, "vgashot", {})) return *done;
  return quirn::vgashot::VgashotMain(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
}
