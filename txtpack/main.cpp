/*
 * Starts the packer on a Machine set up from the command line.
 */
#include "platform/machine.hpp"
#include "txtpack/tabsqz.hpp"

int main(int argc, char** argv) {
  quirn::Machine m(quirn::Machine::HostOptions(argc, argv));
  return quirn::RunProgram(m, quirn::txtpack::TabSqzMain);
}
