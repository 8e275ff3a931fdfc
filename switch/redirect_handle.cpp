#include "platform/machine.hpp"
#include "switch/service_calls.hpp"
#include "switch/redirection.hpp"

namespace quirn::switcher {

uint16_t RedirectHandle(ServiceCalls& dos, const ShortString& target, uint16_t n, FarPtr saved_slot) {
  Memory& mem = dos.machine().memory;
  mem.Write16(saved_slot, 0xFFFF);
  if (target.Empty()) return 0;

  uint16_t file = 0;
  uint16_t err = 0;
  if (n == 0) {
    err = dos.Open(target, 0, file);
  } else if (target.At(1) == '>') {
    const std::string_view name = target.View().substr(1);
    if (dos.Open(name, 2, file) == 0) {
      uint32_t pos = 0;
      if ((err = dos.Seek(file, 2, 0, pos)) != 0) dos.Close(file);
    } else {
      err = dos.Create(name, 0, file);
    }
  } else {
    err = dos.Create(target, 0, file);
  }
  if (err) return err;

  uint16_t copy = 0;
  if ((err = dos.Duplicate(n, copy)) != 0) {
    dos.Close(file);
    return err;
  }
  mem.Write16(saved_slot, copy);
  if ((err = dos.ForceDuplicate(file, n)) != 0) {
    dos.Close(copy);
    dos.Close(file);
    mem.Write16(saved_slot, 0xFFFF);
    return err;
  }
  return 0;
}

}  // namespace quirn::switcher
