#pragma once
// An untyped file of 1-byte records over the DOS handle services, with the run-time's I/O
// result: each operation that fails records its DOS code (read past the data 100, short write
// 101, operation on a closed file 103) in Runtime::IOResult, and while a result is pending every
// operation does nothing. Callers either test IOResult() after each operation or call
// Runtime::CheckIO() to turn a failure into the run-time error stop.
#include <cstdint>
#include <string>

#include "platform/dos/dos_services.hpp"

namespace quirn {

class Machine;

class BinaryFile {
 public:
  explicit BinaryFile(Machine& m) : m_(m) {}
  // Frees a file still open as DOS does for a program that ends without closing it: a file
  // that Rewrite began is dropped, and what it replaces stays as it was.
  ~BinaryFile();
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;

  void Assign(const std::string& dos_name) { name_ = dos_name; }
  const std::string& Name() const { return name_; }

  // Opens the existing file with the run-time's file_mode as access code.
  void Reset();
  // Opens with this access code for once; the run-time's file_mode stays as it was.
  void Reset(uint8_t access_code);
  // Creates the file, or empties it when it exists, for reading and writing. The file takes
  // its name when Close succeeds (see DosServices::Create).
  void Rewrite();
  // With `done` given, a short read is no error; without, it is error 100.
  void BlockRead(void* buf, uint32_t count, uint32_t* done = nullptr);
  // With `done` given, a short write is no error; without, it is error 101.
  void BlockWrite(const void* buf, uint32_t count, uint32_t* done = nullptr);
  void Seek(uint32_t pos);
  uint32_t FilePos();
  uint32_t FileSize();
  bool Eof();
  // Cuts the file at the current position.
  void Truncate();
  void Close();
  bool IsOpen() const { return open_; }
  dos::Handle handle() const { return handle_; }

 private:
  bool Ready();  // no pending result and the file is open; records 103 when it is closed
  void Fail(uint16_t code);

  Machine& m_;
  std::string name_;
  dos::Handle handle_ = 0;
  bool open_ = false;
};

}  // namespace quirn
