/*
 * Serves reads and seeks straight from the caller's text, which is not copied and so must outlive
 * the reader.
 */
#include "txtpack/memory_reader.hpp"

namespace quirn::txtpack {

namespace {
constexpr uint16_t kReadError = 100;
}

MemoryReader::MemoryReader(Machine& m, uint8_t* Text, uint16_t TextSize, bool HaltOnError_)
    : BufferedReader(m) {
  Pos = 0;
  Size = TextSize;
  AtEnd = TextSize == 0;
  ErrorCode = 0;
  BackDivisor = 2;
  BufSize = TextSize;
  Buffer = Text;
  HaltOnError = HaltOnError_;
  Count = TextSize;
  Index = 1;
  Start = 0;
  LastBlock = true;
  ExternalBuffer = true;
  Opened = true;
}

MemoryReader::~MemoryReader() { Opened = false; }

void MemoryReader::ReadChar(uint8_t& C) { TakeFromWindow(C); }

void MemoryReader::Seek(int32_t NewPos) {
  AtEnd = NewPos >= Size;
  Pos = NewPos;
  if (NewPos < 0 || NewPos > Size) {
    Index = 0;
    Error(kReadError);
    return;
  }
  // Index counts from 1: in a text of 10 bytes, position 10 is still allowed and gives Index 11,
  // one past the window, with AtEnd set.
  Index = NewPos + 1;
}

void MemoryReader::Done() { Opened = false; }

void MemoryReader::FillBuffer() { Error(kReadError); }

}  // namespace quirn::txtpack
