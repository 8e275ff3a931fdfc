#pragma once
// Code page 437, the character set of the PC's text screen, as Unicode for host terminals.
#include <cstdint>
#include <string>

namespace quirn {

// The glyph a VGA shows for the byte, control range included (01h is a smiling face).
char32_t Cp437ToUnicode(uint8_t byte);
void AppendUtf8(std::string& out, char32_t cp);
// A byte of console text as a UTF-8 terminal shows it: BEL, BS, TAB, LF and CR pass as they
// are, every other byte becomes its glyph (so no byte can start a terminal control sequence).
void AppendScreenByte(std::string& out, uint8_t byte);

}  // namespace quirn
