#pragma once
// A file of bytes read through a window buffer that can also step back to earlier positions.
//
// Reading forward and stepping back by one byte stay inside the window; the window is refilled
// only when it is exhausted. A step back before the window re-reads it placed around the target
// (BufSize / BackDivisor bytes into it), so that further steps back and reading on stay inside.
// Failures go to Error, which either stops the program with a run-time error or records the code
// in ErrorCode, as HaltOnError says.
#include <cstdint>

#include "common/short_string.hpp"
#include "platform/runtime/binary_file.hpp"

namespace quirn {
class Machine;
}

namespace quirn::txtpack {

class BufferedReader {
 public:
  // Init: opens FileName read-only and takes the window (ExtBuffer when given, otherwise a heap
  // block of BufSize bytes, smaller when the heap is short), then fills it from StartPos. When
  // the file cannot be opened or no buffer can be had and HaltOnError is false, construction
  // fails: Opened stays false and ErrorCode tells why. Failures during construction go to this
  // class's Error and FillBuffer (a derived reader is not built yet).
  BufferedReader(Machine& m, const ShortString& FileName, uint16_t BufSize, uint8_t* ExtBuffer,
                 int32_t StartPos, bool HaltOnError);
  // Releases what Done would, without checking the close (a destructor must not stop).
  virtual ~BufferedReader();
  BufferedReader(const BufferedReader&) = delete;
  BufferedReader& operator=(const BufferedReader&) = delete;

  // Delivers the next byte into C; on a failure C is left as it was. ReadLine takes bytes that
  // lie inside the window (Index 1 to Count) straight from Buffer, as this does, and calls it
  // for every other read: readers change what happens at the window's edges, not inside it.
  virtual void ReadChar(uint8_t& C);
  // Makes NewPos the position of the next byte.
  virtual void Seek(int32_t NewPos);
  // Releases the buffer (unless the caller supplied it) and closes the file.
  virtual void Done();
  // Loads the window from Pos.
  virtual void FillBuffer();
  // Stops the program with Code, or records it when HaltOnError is false.
  virtual void Error(uint16_t Code);

  Machine& machine() const { return m_; }

  int32_t Pos = 0;    // input position of the next byte to deliver
  int32_t Size = 0;   // size of the file when it was opened
  bool AtEnd = true;  // Pos is at or beyond Size
  uint16_t ErrorCode = 0;
  uint8_t BackDivisor = 2;
  uint16_t BufSize = 0;
  uint8_t* Buffer = nullptr;
  bool HaltOnError = true;
  BinaryFile File;
  uint16_t Count = 0;  // bytes held in the window
  // 1-based index in the window of the next byte; BufSize + 1 means the next read refills.
  // Wider than the window so that a 65535-byte window can still say "refill"; a position before
  // the file's start gives an index below 1.
  int32_t Index = 1;
  int32_t Start = 0;  // input position of the window's first byte
  bool LastBlock = false;
  bool ExternalBuffer = false;
  bool Opened = false;

 protected:
  // For readers without a file behind them: nothing is opened or allocated.
  explicit BufferedReader(Machine& m);
  // Delivers the byte at Index from the window, or reports a read past its data.
  void TakeFromWindow(uint8_t& C);

 private:
  void ReleaseWindow();
  Machine& m_;
};

}  // namespace quirn::txtpack
