#pragma once
// A reader over a text held in memory, with no file behind it: the window is the text itself,
// so Size and Count are the text's size and Start is 0. Anything that would need a refill (a
// read at the end, a position outside the text) is an error with code 100.
#include <cstdint>

#include "txtpack/buffered_reader.hpp"

namespace quirn::txtpack {

class MemoryReader : public BufferedReader {
 public:
  MemoryReader(Machine& m, uint8_t* Text, uint16_t TextSize, bool HaltOnError);
  ~MemoryReader() override;

  void ReadChar(uint8_t& C) override;
  void Seek(int32_t NewPos) override;
  void Done() override;
  void FillBuffer() override;
};

}  // namespace quirn::txtpack
