#pragma once
// The configuration text as a sequence of lines. A line ends at CR, and an LF right after that
// CR belongs to the line end, so CR LF and a lone CR end a line while a lone LF is an ordinary
// character. The text ends at the end of the data or at the first 1Ah, whichever comes first.
#include <cstdint>
#include <functional>
#include <vector>

#include "common/short_string.hpp"

namespace quirn::cfgcomp {

class TextInput {
 public:
  // Fills `buf` with up to `count` further bytes of the text and returns how many; 0 at its end.
  using Fill = std::function<uint32_t(uint8_t* buf, uint32_t count)>;

  explicit TextInput(Fill fill, uint32_t buffer_size = 4096);

  bool Eof();
  // The next line without its line end; only its first 255 characters are kept.
  ShortString ReadLine();

 private:
  int Peek();  // the next byte, or -1 at the end of the data
  void Advance() { ++pos_; }

  Fill fill_;
  std::vector<uint8_t> buf_;
  uint32_t pos_ = 0;
  uint32_t len_ = 0;
  bool drained_ = false;
};

}  // namespace quirn::cfgcomp
