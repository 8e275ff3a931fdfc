// The values of the ChrTab and AttrTab sections. Every step is one token read without keeping
// its delimiter; a step that fails reports the syntax it expected and ends the section, and the
// entries added before stay.
#include "cfgcomp/parse_number.hpp"
#include "cfgcomp/tables.hpp"
#include "common/string_helpers.hpp"

namespace quirn::cfgcomp {

namespace {

const CharSet kQuote{'"'};
const CharSet kOpenBracket{'('};
const CharSet kCloseBracket{')'};
const CharSet kEntryEnd{',', '.'};
const CharSet kWordEnd{kTab, kCr, ' '};
const CharSet kAttrItemEnd{kTab, kCr, ' ', ')'};

// The text between the next two double quotes.
bool ReadTableName(ConfigReader& reader, ShortString& name) {
  if (!reader.ReadToken(kQuote, false, name) || !reader.ReadToken(kQuote, false, name)) {
    reader.Report(kSyntaxExpected, "\"<name>\"");
    return false;
  }
  return true;
}

}  // namespace

void CharTableOption::Parse(ConfigReader& reader) {
  ShortString token;
  if (!ReadTableName(reader, token)) return;
  const ShortString* name = tables_.NewName(token);
  for (;;) {
    if (!reader.ReadToken(kOpenBracket, false, token))
      return reader.Report(kSyntaxExpected, "<FirstChar> (<NewChars>)");
    const auto first_char = static_cast<uint8_t>(token.Empty() ? '\0' : token.At(1));
    ShortString new_chars;
    if (!reader.ReadToken(kCloseBracket, false, new_chars) || new_chars.Empty())
      return reader.Report(kSyntaxExpected, "(<NewChars...>)");
    tables_.entries.push_back({first_char, name, new_chars});
    if (!reader.ReadToken(kEntryEnd, false, token)) return reader.Report(kSyntaxExpected, "',' or '.'");
    if (!token.Empty()) return reader.Report(kSyntaxExpected, " ,<FirstChar> or '.'");
    if (reader.LastDelimiter == '.') return;
  }
}

void AttrTableOption::Parse(ConfigReader& reader) {
  ShortString token;
  if (!ReadTableName(reader, token)) return;
  const ShortString* name = tables_.NewName(token);
  for (;;) {
    if (!reader.ReadToken(kOpenBracket, false, token) || !token.Empty())
      return reader.Report(kSyntaxExpected, "'('");

    if (!reader.ReadToken(kWordEnd, false, token) || token.Empty() || token.Length() > 2)
      return reader.Report(kSyntaxExpected, "(<BegChar><EndChar>) or (<Char>)");
    AttrTableEntry entry{};
    entry.TableName = name;
    const bool single_char = token.Length() == 1;
    entry.BegChar = static_cast<uint8_t>(token.At(1));
    entry.EndChar = static_cast<uint8_t>(token.At(token.Length()));
    entry.Flags = attr_flag::kAlways;
    if (!single_char && entry.BegChar == entry.EndChar) entry.Flags |= attr_flag::kEqualPair;

    // Negative numbers pass the range check and give their low byte.
    int32_t attribute = 0;
    if (!reader.ReadToken(kAttrItemEnd, false, token) || !ParseNumber(token, attribute) || attribute > 255)
      return reader.Report(kSyntaxExpected, "<AttributeByte>");
    entry.AttributeByte = static_cast<uint8_t>(attribute);

    // Option words up to the ")". A bad letter ends its word only; the ")" after it still
    // closes the entry.
    while (reader.LastDelimiter != ')') {
      ShortString word;
      if (!reader.ReadToken(kAttrItemEnd, false, word) || word.Empty())
        return reader.Report(kSyntaxExpected, "<options (H|F|S|L...)>");
      word = UpperCaseCopy(word);
      for (size_t i = 1; i <= word.Length(); ++i) {
        const char letter = word.At(i);
        if (letter == 'H') {
          entry.Flags |= attr_flag::kH;
        } else if (letter == 'F') {
          entry.Flags |= attr_flag::kF;
        } else if (letter == 'L') {
          entry.Flags |= attr_flag::kL;
        } else if (letter == 'S' && single_char) {
          entry.Flags |= attr_flag::kSingleOnly;
        } else {
          reader.Report(kBadAttrOption, letter == 'S' ? "'S'-option only for single-char-attribs!"
                                                      : "Unknown option for attributes!");
          break;
        }
      }
    }

    if (!reader.ReadToken(kEntryEnd, false, token) || !token.Empty())
      return reader.Report(kSyntaxExpected, "',' or '.'");
    const bool last = reader.LastDelimiter == '.';
    if (last) entry.Flags |= attr_flag::kLastOfTable;
    tables_.entries.push_back(entry);
    if (last) return;
  }
}

}  // namespace quirn::cfgcomp
