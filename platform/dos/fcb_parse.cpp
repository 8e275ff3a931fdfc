/*
 * Parses text in guest memory from left to right: separators and blanks, drive, name, then
 * extension. ParseFileNameIntoFcb hands the same text pointer to ParseField for both fields, so
 * each step starts where the one before stopped. The FCB is written as parsing proceeds, even when
 * the drive turns out not to exist.
 */
#include "platform/dos/fcb_parse.hpp"

#include <cstring>

#include "platform/dos/dos_services.hpp"

namespace quirn::dos {

namespace {

// strchr also finds the terminating zero of its list; without the test for 0 the skipping loop
// would run past the end of the text.
bool IsSeparator(uint8_t c) { return c != 0 && std::strchr(":.;,=+ \t", c) != nullptr; }

// Characters that end a name field.
bool EndsField(uint8_t c) { return c < 0x21 || std::strchr(".\"/\\[]:|<>+=;,", c) != nullptr; }

uint8_t Upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

// Fills `width` bytes at `field` from the text; true when a wildcard was stored.
bool ParseField(Memory& mem, FarPtr& text, FarPtr field, uint16_t width, bool keep_when_empty, bool& any) {
  bool wild = false;
  uint16_t i = 0;
  any = false;
  for (uint8_t c = mem.Read8(text); !EndsField(c); c = mem.Read8(text)) {
    any = true;
    text = text + 1;
    if (i >= width) continue;  // the rest of an over-long name is passed over
    if (c == '*') {
      while (i < width) mem.Write8(field + i++, '?');
      wild = true;
      continue;
    }
    if (c == '?') wild = true;
    mem.Write8(field + i++, Upper(c));
  }
  if (!any && keep_when_empty) return false;
  if (!any) i = 0;
  while (i < width) mem.Write8(field + i++, ' ');
  return wild;
}

}  // namespace

uint8_t ParseFileNameIntoFcb(Memory& mem, const DosServices& dos, FarPtr& text, FarPtr fcb, uint8_t flags) {
  if (flags & 0x01)
    while (IsSeparator(mem.Read8(text))) text = text + 1;
  while (mem.Read8(text) == ' ' || mem.Read8(text) == '\t') text = text + 1;

  uint8_t result = 0;
  const uint8_t first = Upper(mem.Read8(text));
  if (first >= 'A' && first <= 'Z' && mem.Read8(text + 1) == ':') {
    const auto drive = static_cast<uint8_t>(first - 'A');
    mem.Write8(fcb, static_cast<uint8_t>(drive + 1));
    if (!dos.DriveExists(drive)) result = 0xFF;
    text = text + 2;
  } else if (!(flags & 0x02)) {
    mem.Write8(fcb, 0);
  }

  bool any = false;
  bool wild = ParseField(mem, text, fcb + 1, 8, flags & 0x04, any);
  if (mem.Read8(text) == '.') {
    text = text + 1;
    // A dot counts as giving an extension, so "FOO." blanks the field even with flag 08h.
    wild |= ParseField(mem, text, fcb + 9, 3, false, any);
  } else {
    wild |= ParseField(mem, text, fcb + 9, 3, flags & 0x08, any);
  }
  // A missing drive outranks wildcards, and is reported only now so that the fields are filled and
  // the text pointer has moved on.
  if (result == 0xFF) return result;
  return wild ? 1 : 0;
}

}  // namespace quirn::dos
