/*
 * Serves the text a byte at a time from a buffer that Peek refills through the callback once all
 * of it is read, so Advance may only follow a Peek or Eof that found a byte.
 */
#include "cfgcomp/text_input.hpp"

#include "cfgcomp/char_set.hpp"

namespace quirn::cfgcomp {

TextInput::TextInput(Fill fill, uint32_t buffer_size) : fill_(std::move(fill)), buf_(buffer_size) {}

int TextInput::Peek() {
  if (pos_ == len_) {
    if (drained_) return -1;
    pos_ = 0;
    len_ = fill_(buf_.data(), static_cast<uint32_t>(buf_.size()));
    if (len_ == 0) {
      drained_ = true;
      return -1;
    }
  }
  return buf_[pos_];
}

bool TextInput::Eof() {
  const int c = Peek();
  return c < 0 || c == static_cast<uint8_t>(kEofMark);
}

ShortString TextInput::ReadLine() {
  ShortString line;
  while (!Eof()) {
    const char c = static_cast<char>(Peek());
    Advance();
    if (c == kCr) {
      // This Peek may refill the buffer, so an LF that starts the next load is still found.
      if (Peek() == static_cast<uint8_t>(kLf)) Advance();
      break;
    }
    if (line.Length() < ShortString::kMaxLength) line.Append(c);
  }
  return line;
}

}  // namespace quirn::cfgcomp
