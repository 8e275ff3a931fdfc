/*
 * Answers a standard option without building a machine; otherwise runs the configuration program
 * inside one made from the arguments.
 */
#include "cfgcomp/quirncfg.hpp"
#include "common/program_help.hpp"
#include "common/standard_options.hpp"
#include "platform/machine.hpp"

int main(int argc, char** argv) {
  if (auto done = quirn::AnswerStandardOption(argc, argv, "quirncfg", quirn::help::kQuirnCfg)) return *done;
  quirn::Machine m(quirn::Machine::HostOptions(argc, argv));
  return quirn::RunProgram(m, quirn::cfgcomp::QuirnCfgMain);
}
