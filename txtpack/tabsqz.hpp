#pragma once
// TABSQZ, the text packer: rewrites a text file with runs of blanks as TABs on a grid of 8
// columns, without blanks at line ends, every line with one chosen line end.
#include <string>
#include <vector>

namespace quirn {
class Machine;
}

namespace quirn::txtpack {

int TabSqzMain(Machine& m, const std::vector<std::string>& args);

}  // namespace quirn::txtpack
