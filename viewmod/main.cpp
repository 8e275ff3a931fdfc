/*
 * Starts the viewer on a machine set up from the command line, forced to full screen.
 */
#include "platform/machine.hpp"
#include "viewmod/quirnm.hpp"

int main(int argc, char** argv) {
  quirn::MachineOptions options = quirn::Machine::HostOptions(argc, argv);
  options.full_screen = true;
  quirn::Machine m(std::move(options));
  return quirn::RunProgram(m, quirn::viewmod::QuirnMMain);
}
