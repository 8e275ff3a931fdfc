/*
 * Converts bytes through the shared cp437 helpers and appends the results to the caller's string.
 */
#include "platform/host/cp437.hpp"

#include "common/cp437_glyphs.hpp"

namespace quirn {

char32_t Cp437ToUnicode(uint8_t byte) { return cp437::ToUnicode(byte); }

void AppendUtf8(std::string& out, char32_t cp) {
  // Four bytes hold the longest UTF-8 sequence; the returned count sets how many are appended.
  char bytes[4];
  out.append(bytes, static_cast<size_t>(cp437::EncodeUtf8(cp, bytes)));
}

void AppendScreenByte(std::string& out, uint8_t byte) {
  if (byte == 0x07 || byte == 0x08 || byte == 0x09 || byte == 0x0A || byte == 0x0D)
    out += static_cast<char>(byte);
  else
    AppendUtf8(out, Cp437ToUnicode(byte));
}

}  // namespace quirn
