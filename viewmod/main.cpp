#include <memory>

#include "platform/machine.hpp"
#include "viewmod/quirnm.hpp"

int main(int argc, char** argv) {
  quirn::MachineOptions options = quirn::Machine::HostOptions(argc, argv);
  options.full_screen = true;
  quirn::Machine m(std::move(options));
  // Outlives the main routine: the end procedure runs after it.
  auto state = std::make_unique<quirn::viewmod::ViewerState>();
  return quirn::RunProgram(
      m, [&state](quirn::Machine& mm, const std::vector<std::string>&) { return quirn::viewmod::QuirnMMain(mm, *state); });
}
