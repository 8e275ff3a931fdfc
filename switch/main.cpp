/*
 * Builds a machine from the host's options, with program_paragraphs set to the switcher's own
 * value, and returns RunSwitch's result as the exit code.
 */
#include "platform/machine.hpp"
#include "switch/switch_main.hpp"

int main(int argc, char** argv) {
  quirn::MachineOptions options = quirn::Machine::HostOptions(argc, argv);
  options.program_paragraphs = quirn::switcher::kProgramParagraphs;
  quirn::Machine m(std::move(options));
  return quirn::switcher::RunSwitch(m);
}
