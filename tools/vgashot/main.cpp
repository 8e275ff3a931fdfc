/*
 * Hands the arguments to VgashotMain and returns its exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/vgashot/vgashot.hpp"

int main(int argc, char** argv) {
  return quirn::vgashot::VgashotMain(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
