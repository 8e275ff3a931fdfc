#include "switch/service_calls.hpp"

#include "platform/machine.hpp"
#include "switch/image_layout.hpp"

namespace quirn::switcher {

void Int21(Machine& m, Registers& r) {
  if (!m.Interrupt(0x21, r)) {
    r.ax = 1;
    r.carry = true;
  }
}

bool CallXms(Machine& m, FarPtr entry, Registers& r) { return m.CallFar(entry, r); }

ServiceCalls::ServiceCalls(Machine& m, uint16_t psp) : m_(m), psp_(psp) {}

FarPtr ServiceCalls::Put(std::string_view s, uint16_t where) {
  const FarPtr p = At(where);
  WriteAsciiz(m_.memory, p, s.substr(0, 255));
  return p;
}

uint16_t ServiceCalls::Call(Registers& r) {
  Int21(m_, r);
  return r.carry ? (r.ax == 0 ? uint16_t{1} : r.ax) : uint16_t{0};
}

FarPtr ServiceCalls::FarPtrCall(uint16_t ax) {
  Registers r;
  r.ax = ax;
  Int21(m_, r);
  return FarPtr{r.es, r.bx};
}

uint16_t ServiceCalls::Open(std::string_view path, uint8_t mode, uint16_t& handle) {
  const FarPtr p = Put(path, layout::kScratch);
  Registers r;
  r.ax = static_cast<uint16_t>(0x3D00 | mode);
  r.ds = p.seg;
  r.dx = p.off;
  const uint16_t err = Call(r);
  if (!err) handle = r.ax;
  return err;
}

uint16_t ServiceCalls::Create(std::string_view path, uint8_t attr, uint16_t& handle) {
  return CreateCall(0x3C, path, attr, handle);
}

uint16_t ServiceCalls::CreateNew(std::string_view path, uint8_t attr, uint16_t& handle) {
  return CreateCall(0x5B, path, attr, handle);
}

uint16_t ServiceCalls::CreateCall(uint8_t function, std::string_view path, uint8_t attr, uint16_t& handle) {
  const FarPtr p = Put(path, layout::kScratch);
  Registers r;
  r.set_ah(function);
  r.cx = attr;
  r.ds = p.seg;
  r.dx = p.off;
  const uint16_t err = Call(r);
  if (!err) handle = r.ax;
  return err;
}

uint16_t ServiceCalls::CreateUnique(std::string_view dir, uint8_t attr, std::string& full, uint16_t& handle) {
  const FarPtr p = Put(dir, layout::kScratch);
  Registers r;
  r.ax = 0x5A00;
  r.cx = attr;
  r.ds = p.seg;
  r.dx = p.off;
  const uint16_t err = Call(r);
  if (!err) {
    handle = r.ax;
    full = ReadAsciiz(m_.memory, p);
  }
  return err;
}

uint16_t ServiceCalls::Close(uint16_t handle) {
  Registers r;
  r.ax = 0x3E00;
  r.bx = handle;
  return Call(r);
}

uint16_t ServiceCalls::Delete(std::string_view path) {
  const FarPtr p = Put(path, layout::kScratch);
  Registers r;
  r.ax = 0x4100;
  r.ds = p.seg;
  r.dx = p.off;
  return Call(r);
}

// 3Fh and 40h: `count` bytes between the handle and `buf`.
uint16_t ServiceCalls::Transfer(uint16_t ax, uint16_t handle, FarPtr buf, uint16_t count, uint16_t& done) {
  Registers r;
  r.ax = ax;
  r.bx = handle;
  r.cx = count;
  r.ds = buf.seg;
  r.dx = buf.off;
  const uint16_t err = Call(r);
  done = err ? 0 : r.ax;
  return err;
}

uint16_t ServiceCalls::Read(uint16_t handle, FarPtr buf, uint16_t count, uint16_t& done) {
  return Transfer(0x3F00, handle, buf, count, done);
}

uint16_t ServiceCalls::Write(uint16_t handle, FarPtr buf, uint16_t count, uint16_t& done) {
  return Transfer(0x4000, handle, buf, count, done);
}

uint16_t ServiceCalls::Seek(uint16_t handle, uint8_t method, uint32_t offset, uint32_t& position) {
  Registers r;
  r.ax = static_cast<uint16_t>(0x4200 | method);
  r.bx = handle;
  r.cx = static_cast<uint16_t>(offset >> 16);
  r.dx = static_cast<uint16_t>(offset);
  const uint16_t err = Call(r);
  if (!err) position = (uint32_t{r.dx} << 16) | r.ax;
  return err;
}

uint16_t ServiceCalls::GetAttributes(std::string_view path, uint16_t& attr) {
  const FarPtr p = Put(path, layout::kScratch);
  Registers r;
  r.ax = 0x4300;
  r.ds = p.seg;
  r.dx = p.off;
  const uint16_t err = Call(r);
  if (!err) attr = r.cx;
  return err;
}

uint16_t ServiceCalls::ChangeDirectory(std::string_view path) {
  const FarPtr p = Put(path, layout::kScratch);
  Registers r;
  r.ax = 0x3B00;
  r.ds = p.seg;
  r.dx = p.off;
  return Call(r);
}

uint16_t ServiceCalls::CurrentDirectory(uint8_t drive, std::string& dir) {
  const FarPtr p = At(layout::kScratch2);
  m_.memory.Write8(p, 0);
  Registers r;
  r.ax = 0x4700;
  r.dx = drive;
  r.ds = p.seg;
  r.si = p.off;
  const uint16_t err = Call(r);
  dir = err ? std::string() : ReadAsciiz(m_.memory, p, 64);
  return err;
}

uint8_t ServiceCalls::CurrentDrive() {
  Registers r;
  r.ax = 0x1900;
  Int21(m_, r);
  return r.al();
}

FarPtr ServiceCalls::GetDta() { return FarPtrCall(0x2F00); }

void ServiceCalls::SetDta(FarPtr dta) {
  Registers r;
  r.ax = 0x1A00;
  r.ds = dta.seg;
  r.dx = dta.off;
  Int21(m_, r);
}

uint16_t ServiceCalls::FindFirst(std::string_view pattern, uint16_t attr) {
  const FarPtr p = Put(pattern, layout::kScratch);
  Registers r;
  r.ax = 0x4E00;
  r.cx = attr;
  r.ds = p.seg;
  r.dx = p.off;
  return Call(r);
}

FarPtr ServiceCalls::GetVector(uint8_t n) { return FarPtrCall(static_cast<uint16_t>(0x3500 | n)); }

void ServiceCalls::SetVector(uint8_t n, FarPtr target) {
  Registers r;
  r.ax = static_cast<uint16_t>(0x2500 | n);
  r.ds = target.seg;
  r.dx = target.off;
  Int21(m_, r);
}

uint16_t ServiceCalls::Duplicate(uint16_t handle, uint16_t& copy) {
  Registers r;
  r.ax = 0x4500;
  r.bx = handle;
  const uint16_t err = Call(r);
  if (!err) copy = r.ax;
  return err;
}

uint16_t ServiceCalls::ForceDuplicate(uint16_t handle, uint16_t target) {
  Registers r;
  r.ax = 0x4600;
  r.bx = handle;
  r.cx = target;
  return Call(r);
}

uint16_t ServiceCalls::Ioctl(uint8_t al, uint16_t handle, uint16_t& dx) {
  Registers r;
  r.ax = static_cast<uint16_t>(0x4400 | al);
  r.bx = handle;
  const uint16_t err = Call(r);
  dx = err ? 0 : r.dx;
  return err;
}

uint8_t ServiceCalls::DosMajor() {
  Registers r;
  r.ax = 0x3000;
  Int21(m_, r);
  return r.al();
}

FarPtr ServiceCalls::ListOfLists() { return FarPtrCall(0x5200); }

}  // namespace quirn::switcher
