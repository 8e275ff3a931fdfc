#pragma once
// The switcher's calls of DOS (INT 21h), EMS (INT 67h) and XMS: registers set as DOS expects,
// strings handed over zero-terminated in the switcher's own memory. Every call returns 0 or
// the DOS error code from AX with the carry flag set.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/interrupts.hpp"
#include "platform/memory.hpp"
#include "platform/memory_strings.hpp"

namespace quirn {
class Machine;
}

namespace quirn::switcher {

// One INT 21h call; a vector that names no handler answers "invalid function" (1).
void Int21(Machine& m, Registers& r);
// A far call of the XMS driver's entry point; false when it names no driver.
bool CallXms(Machine& m, FarPtr entry, Registers& r);

class ServiceCalls {
 public:
  ServiceCalls(Machine& m, uint16_t psp);

  Machine& machine() { return m_; }
  uint16_t psp() const { return psp_; }
  FarPtr At(uint16_t offset) const { return FarPtr{psp_, offset}; }

  uint16_t Open(std::string_view path, uint8_t mode, uint16_t& handle);
  uint16_t Create(std::string_view path, uint8_t attr, uint16_t& handle);
  uint16_t CreateNew(std::string_view path, uint8_t attr, uint16_t& handle);  // fails if it exists
  // Creates a unique file in `dir` (ending in "\"); `full` receives the name DOS made up.
  uint16_t CreateUnique(std::string_view dir, uint8_t attr, std::string& full, uint16_t& handle);
  uint16_t Close(uint16_t handle);
  uint16_t Delete(std::string_view path);
  uint16_t Read(uint16_t handle, FarPtr buf, uint16_t count, uint16_t& done);
  uint16_t Write(uint16_t handle, FarPtr buf, uint16_t count, uint16_t& done);
  uint16_t Seek(uint16_t handle, uint8_t method, uint32_t offset, uint32_t& position);
  uint16_t GetAttributes(std::string_view path, uint16_t& attr);
  uint16_t ChangeDirectory(std::string_view path);
  // 47h: the directory of `drive` (0 = default, 1 = A:) without drive and leading "\".
  uint16_t CurrentDirectory(uint8_t drive, std::string& dir);
  uint8_t CurrentDrive();  // 0 = A:
  FarPtr GetDta();
  void SetDta(FarPtr dta);
  // 4Eh with the disk transfer address set by the caller.
  uint16_t FindFirst(std::string_view pattern, uint16_t attr);
  FarPtr GetVector(uint8_t n);
  void SetVector(uint8_t n, FarPtr target);
  uint16_t Duplicate(uint16_t handle, uint16_t& copy);
  uint16_t ForceDuplicate(uint16_t handle, uint16_t target);
  // 44h with subfunction `al` on `handle`; DX as returned.
  uint16_t Ioctl(uint8_t al, uint16_t handle, uint16_t& dx);
  uint8_t DosMajor();
  // 52h: the address of the list of lists.
  FarPtr ListOfLists();

 private:
  FarPtr Put(std::string_view s, uint16_t where);
  uint16_t CreateCall(uint8_t function, std::string_view path, uint8_t attr, uint16_t& handle);
  uint16_t Call(Registers& r);
  uint16_t Transfer(uint16_t ax, uint16_t handle, FarPtr buf, uint16_t count, uint16_t& done);
  // The far pointer a call with `ax` returns in ES:BX.
  FarPtr FarPtrCall(uint16_t ax);

  Machine& m_;
  uint16_t psp_;
};

}  // namespace quirn::switcher
