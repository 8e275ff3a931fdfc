#include "common/program_help.hpp"
#include "common/standard_options.hpp"
#include "platform/machine.hpp"
#include "viewmod/quirnm.hpp"
#include "viewmod/without_screen.hpp"

int main(int argc, char** argv) {
  if (auto done = quirn::AnswerStandardOption(argc, argv, "quirnm", quirn::help::kQuirnM)) return *done;
  quirn::MachineOptions options = quirn::Machine::HostOptions(argc, argv);
  options.full_screen = true;
  quirn::Machine m(std::move(options));
  return quirn::RunProgram(m, [](quirn::Machine& pc, const std::vector<std::string>& args) {
    if (const auto code = quirn::viewmod::ViewWithoutScreen(pc)) return *code;
    return quirn::viewmod::QuirnMMain(pc, args);
  });
}
