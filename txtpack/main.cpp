/*
 * Answers a standard option and exits with its result, or else builds the machine and runs the
 * packer on it.
 */
#include "common/program_help.hpp"
#include "common/standard_options.hpp"
#include "platform/machine.hpp"
#include "txtpack/tabsqz.hpp"

int main(int argc, char** argv) {
  if (auto done = quirn::AnswerStandardOption(argc, argv, "tabsqz", quirn::help::kTabSqz)) return *done;
  quirn::Machine m(quirn::Machine::HostOptions(argc, argv));
  return quirn::RunProgram(m, quirn::txtpack::TabSqzMain);
}
