/*
 * Starts QuirnCfgMain on a Machine set up from the command-line arguments.
 */
#include "cfgcomp/quirncfg.hpp"
#include "platform/machine.hpp"

int main(int argc, char** argv) {
  quirn::Machine m(quirn::Machine::HostOptions(argc, argv));
  return quirn::RunProgram(m, quirn::cfgcomp::QuirnCfgMain);
}
