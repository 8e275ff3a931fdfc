/*
 * Builds the machine from the host's arguments; RunProgram's result becomes the exit code.
 */
#include "platform/machine.hpp"
#include "selfshow/selfshow.hpp"

int main(int argc, char** argv) {
  quirn::Machine m(quirn::Machine::HostOptions(argc, argv));
  return quirn::RunProgram(m, quirn::selfshow::SelfShowMain);
}
