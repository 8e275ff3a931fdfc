/*
 * Lets a standard option end the run with its own exit code before a machine is built for
 * SelfShowMain.
 */
#include "common/program_help.hpp"
#include "common/standard_options.hpp"
#include "platform/machine.hpp"
#include "selfshow/selfshow.hpp"

int main(int argc, char** argv) {
  if (auto done = quirn::AnswerStandardOption(argc, argv, "selfshow", quirn::help::kSelfShow)) return *done;
  quirn::Machine m(quirn::Machine::HostOptions(argc, argv));
  return quirn::RunProgram(m, quirn::selfshow::SelfShowMain);
}
