#include <cstdio>
#include <string>
#include <vector>

#include "common/standard_options.hpp"
#include "tools/qpack/qpack.hpp"

int main(int argc, char** argv) {
  if (auto done = quirn::AnswerStandardOption(argc, argv, "qpack", {})) return *done;
  return quirn::qpack::QpackMain(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
}
