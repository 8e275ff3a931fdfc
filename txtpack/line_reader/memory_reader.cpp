/*
 * Sets up a reader whose window already holds the whole text, so the inherited reads and seeks
 * work without a refill.
 */
#include "txtpack/line_reader/memory_reader.hpp"

namespace quirn::txtpack {

MemoryReader::MemoryReader(Runtime& rt, FarBytes Text, uint16_t TextSize, bool HaltOnError_) : TextReader(rt) {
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

}  // namespace quirn::txtpack
