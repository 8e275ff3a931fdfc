/*
 * Serves bytes from one fixed window; reads and seeks keep Pos, Index and AtEnd in step, and
 * failures go through the virtual Error.
 */
#include "txtpack/line_reader/text_reader.hpp"

namespace quirn::txtpack {

namespace {
constexpr uint16_t kReadError = 100;
}

void TextReader::TakeFromWindow(uint8_t& C) {
  if (Index < 1 || Index > Count) {  // past the data, or before the input's start
    Error(kReadError);
    return;
  }
  C = Buffer[static_cast<uint32_t>(Index - 1)];
  ++Index;
  ++Pos;
  AtEnd = Pos >= Size;
}

void TextReader::ReadChar(uint8_t& C) { TakeFromWindow(C); }

void TextReader::Seek(int32_t NewPos) {
  AtEnd = NewPos >= Size;
  Pos = NewPos;
  if (NewPos < 0 || NewPos > Size) {
    // Index 0 lies outside 1 to Count, so reads keep failing until a Seek inside the text.
    Index = 0;
    Error(kReadError);
    return;
  }
  Index = NewPos + 1;
}

void TextReader::Done() { Opened = false; }

void TextReader::FillBuffer() { Error(kReadError); }

void TextReader::Error(uint16_t Code) {
  if (HaltOnError) rt::RunError(rt_, Code);
  ErrorCode = Code;
}

}  // namespace quirn::txtpack
