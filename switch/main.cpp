#include "common/program_help.hpp"
#include "common/standard_options.hpp"
#include "platform/machine.hpp"
#include "switch/switch_main.hpp"

int main(int argc, char** argv) {
  if (auto done = quirn::AnswerStandardOption(argc, argv, "switch", quirn::help::kSwitch)) return *done;
  quirn::MachineOptions options = quirn::Machine::HostOptions(argc, argv);
  options.program_paragraphs = quirn::switcher::kProgramParagraphs;
  quirn::Machine m(std::move(options));
  return quirn::switcher::RunSwitch(m);
}
