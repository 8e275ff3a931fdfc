#pragma once
// A reader over a text held in memory, with no file behind it: the window is the text itself,
// so Size and Count are the text's size and Start is 0.
#include <cstdint>

#include "txtpack/line_reader/text_reader.hpp"

namespace quirn::txtpack {

class MemoryReader final : public TextReader {
 public:
  MemoryReader(Runtime& rt, FarBytes Text, uint16_t TextSize, bool HaltOnError);
  ~MemoryReader() { Opened = false; }
};

}  // namespace quirn::txtpack
