/*
 * Answers the standard command-line options first; otherwise it builds a full-screen machine and
 * runs the viewer's main routine on it, with one viewer state owned here.
 */
#include <memory>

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
  // Outlives the main routine: the end procedure runs after it.
  auto state = std::make_unique<quirn::viewmod::ViewerState>();
  return quirn::RunProgram(m, [&state](quirn::Machine& pc, const std::vector<std::string>&) {
    // A value here is already the exit code, so the interactive routine is skipped.
    if (const auto code = quirn::viewmod::ViewWithoutScreen(pc)) return *code;
    return quirn::viewmod::QuirnMMain(pc, *state);
  });
}
