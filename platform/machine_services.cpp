/*
 * Adds the expanded and extended memory drivers to `keep`, whose shared pointers hold them, and
 * points the kernel's INT 21h routine at its own Int21.
 */
#include "platform/machine_services.hpp"

#include "platform/dos/dos_kernel.hpp"
#include "platform/drivers/ems_driver.hpp"
#include "platform/drivers/xms_driver.hpp"
#include "platform/machine.hpp"

namespace quirn {

void InstallProgramServices(Machine& m, dos::DosKernel& kernel, std::vector<std::shared_ptr<void>>& keep) {
  keep.push_back(std::make_shared<EmsDriver>(m));
  keep.push_back(std::make_shared<XmsDriver>(m));
  kernel.SetInt21Routine([](dos::DosKernel& k, Registers& r) { k.Int21(r); });
}

}  // namespace quirn
