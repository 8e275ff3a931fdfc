#pragma once
// Where a self-viewing executable keeps its text: behind the program image come the 16-byte
// overlay-information block ("QOVS" or "QOVR") and the 6-byte file-information record, whose
// TextOffset (32-bit) and TextSize (16-bit) give the compressed stream's start and the
// length of the text it holds.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace quirn::qpack {

struct TextLocation {
  uint32_t image_size;
  uint32_t text_offset;
  uint16_t text_size;
};

// nullopt, with the reason in `error`, when `file` is no self-viewing executable with a text.
std::optional<TextLocation> LocateText(std::FILE* file, std::string& error);

}  // namespace quirn::qpack
