/*
 * Passes the arguments after the program name to AttachMain and returns its exit code.
 */
#include "tools/attach_module/attach_module.hpp"

int main(int argc, char** argv) { return quirn::attach::AttachMain(std::vector<std::string>(argv + 1, argv + argc)); }
