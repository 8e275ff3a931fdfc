/*
 * Hands the arguments to QpackMain with the standard streams and returns its exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/qpack/qpack.hpp"

int main(int argc, char** argv) {
  return quirn::qpack::QpackMain(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                 std::cerr);
}
