#include "platform/host/cp437.hpp"

#include "common/cp437_glyphs.hpp"

namespace quirn {

char32_t Cp437ToUnicode(uint8_t byte) { return cp437::ToUnicode(byte); }

void AppendUtf8(std::string& out, char32_t cp) {
  char bytes[4];
  out.append(bytes, static_cast<size_t>(cp437::EncodeUtf8(cp, bytes)));
}

}  // namespace quirn
