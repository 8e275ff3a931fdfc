#include "common/program_help.hpp"
#include "common/standard_options.hpp"
#include "platform/machine.hpp"
#include "tools/command_com/command_com.hpp"

int main(int argc, char** argv) {
  if (auto done = quirn::AnswerStandardOption(argc, argv, "COMMAND.COM", quirn::help::kCommandCom)) return *done;
  quirn::MachineOptions options = quirn::Machine::HostOptions(argc, argv);
  options.program_paragraphs = quirn::command_com::kResidentParagraphs;
  quirn::Machine m(std::move(options));
  return quirn::RunProgram(m, quirn::command_com::CommandComMain);
}
