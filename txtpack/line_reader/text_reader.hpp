#pragma once
// The window through which ReadLine takes a reader's bytes, and the reader that needs nothing
// more: its window is the whole text, held in memory. The file reader (buffered_reader.hpp)
// refills the window from its file; the memory reader (memory_reader.hpp) never refills.
//
// Reading forward and stepping back stay inside the window. Anything that would need a refill
// here (a read at the end, a position outside the text) is an error with code 100. Failures go
// to Error, which either stops the program with a run-time error or records the code in
// ErrorCode, as HaltOnError says.
#include <cstdint>

#include "common/far_bytes.hpp"
#include "common/program_runtime.hpp"

namespace quirn::txtpack {

class TextReader {
 public:
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Delivers the next byte into C; on a failure C is left as it was. ReadLine takes bytes that
  // lie inside the window (Index 1 to Count) straight from Buffer, as this does, and calls it
  // for every other read: readers change what happens at the window's edges, not inside it.
  virtual void ReadChar(uint8_t& C);
  // Makes NewPos the position of the next byte.
  virtual void Seek(int32_t NewPos);
  // Releases what the reader holds; a memory reader only marks itself closed.
  virtual void Done();
  // Loads the window from Pos.
  virtual void FillBuffer();
  // Stops the program with Code, or records it when HaltOnError is false.
  virtual void Error(uint16_t Code);

  Runtime& runtime() const { return rt_; }

  int32_t Pos = 0;    // input position of the next byte to deliver
  int32_t Size = 0;   // size of the input
  bool AtEnd = true;  // Pos is at or beyond Size
  uint16_t ErrorCode = 0;
  uint8_t BackDivisor = 2;
  uint16_t BufSize = 0;
  FarBytes Buffer;
  bool HaltOnError = true;
  uint16_t Count = 0;  // bytes held in the window
  // 1-based index in the window of the next byte; BufSize + 1 means the next read refills.
  // Wider than the window so that a 65535-byte window can still say "refill"; a position before
  // the input's start gives an index below 1.
  int32_t Index = 1;
  int32_t Start = 0;  // input position of the window's first byte
  bool LastBlock = false;
  bool ExternalBuffer = false;
  bool Opened = false;

 protected:
  explicit TextReader(Runtime& rt) : rt_(rt) {}
  // Readers are not deleted through this class.
  ~TextReader() = default;
  // Delivers the byte at Index from the window, or reports a read past its data.
  void TakeFromWindow(uint8_t& C);

 private:
  Runtime& rt_;
};

}  // namespace quirn::txtpack
