#pragma once
// A file of bytes read through a window buffer that can also step back to earlier positions.
//
// Reading forward and stepping back by one byte stay inside the window; the window is refilled
// only when it is exhausted. A step back before the window re-reads it placed around the target
// (BufSize / BackDivisor bytes into it), so that further steps back and reading on stay inside.
#include <cstdint>

#include "common/short_string.hpp"
#include "platform/runtime/binary_file.hpp"
#include "txtpack/line_reader/text_reader.hpp"

namespace quirn {
class Machine;
}

namespace quirn::txtpack {

class BufferedReader : public TextReader {
 public:
  // Init: opens FileName read-only and takes the window (ExtBuffer when given, otherwise a heap
  // block of BufSize bytes, smaller when the heap is short), then fills it from StartPos. When
  // the file cannot be opened or no buffer can be had and HaltOnError is false, construction
  // fails: Opened stays false and ErrorCode tells why. Failures during construction go to Error
  // and to this class's FillBuffer (a derived reader is not built yet).
  BufferedReader(Machine& m, const ShortString& FileName, uint16_t BufSize, uint8_t* ExtBuffer,
                 int32_t StartPos, bool HaltOnError);
  // Releases what Done would, without checking the close (a destructor must not stop).
  virtual ~BufferedReader();

  void ReadChar(uint8_t& C) override;
  void Seek(int32_t NewPos) override;
  // Releases the buffer (unless the caller supplied it) and closes the file.
  void Done() override;
  void FillBuffer() override;

  Machine& machine() const { return m_; }

  BinaryFile File;

 private:
  void ReleaseWindow();
  Machine& m_;
};

}  // namespace quirn::txtpack
