#include "platform/machine.hpp"
#include "switch/switch_main.hpp"

int main(int argc, char** argv) {
  quirn::Machine m(quirn::Machine::HostOptions(argc, argv));
  return quirn::switcher::RunSwitch(m);
}
