#pragma once
// The services a program's machine has beyond DOS's files and memory as its run-time library
// reaches them, the BIOS and the devices: DOS's INT 21h functions with EXEC of child programs,
// and the expanded and extended memory managers (INT 67h, XMS through INT 2Fh). Every program has them except the viewer module, which uses none of them and is
// carried by every self-viewing file: they come with quirn_program_services
// (machine_services.cpp), which programs and tests link through quirn_platform and the viewer
// module does not. Without them INT 67h and INT 2Fh name no routine and every INT 21h function
// answers 1, "invalid function".
#include <memory>
#include <vector>

namespace quirn {

class Machine;
namespace dos {
class DosKernel;
}

// Called while the machine comes up, after the DOS kernel and before the program's runtime;
// the services live as long as `keep`. A weak reference: null when the library is not linked.
[[gnu::weak]] void InstallProgramServices(Machine& m, dos::DosKernel& kernel, std::vector<std::shared_ptr<void>>& keep);

}  // namespace quirn
