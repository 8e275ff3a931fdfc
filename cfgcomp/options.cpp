/*
 * Reads the value of each kind of option and stores it in its target bytes, list or record. A
 * Parse method takes its text from the ConfigReader, converts it and writes the result; on bad
 * input it calls Report and returns, so the caller has to look at ParseError afterwards. The
 * options form a linked list that FindOption searches by name and DisposeOptions takes apart.
 */
#include "cfgcomp/options.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "cfgcomp/config_record.hpp"
#include "cfgcomp/parse_number.hpp"
#include "common/string_helpers.hpp"

namespace quirn::cfgcomp {

namespace {

const CharSet kBlank{' '};

// Keeps the low bytes and drops the rest without a report: 300 with width 1 is stored as 44. The
// unsigned copy gives negative numbers their two's complement bytes, so -1 with width 2 becomes FF
// FF.
void StoreLowBytes(uint8_t* target, int32_t value, uint8_t width) {
  const auto bits = static_cast<uint32_t>(value);
  for (uint8_t i = 0; i < width; ++i) target[i] = static_cast<uint8_t>(bits >> (8 * i));
}

}  // namespace

// Upper-casing the name here is what lets FindOption use a plain comparison.
Option::Option(const ShortString& name, uint8_t* target, Option* next)
    : Name(UpperCaseCopy(name)), Next(next), Target(target) {}

void BoolOption::Parse(ConfigReader& reader) {
  static constexpr std::array<std::string_view, 5> kYes{"YES", "Y", "ON", "TRUE", "ENABLE"};
  static constexpr std::array<std::string_view, 5> kNo{"NO", "N", "OFF", "FALSE", "DISABLE"};
  const ShortString value = UpperCaseCopy(reader.ReadValue(kBlank));
  if (std::find(kYes.begin(), kYes.end(), value.View()) != kYes.end())
    *Target = 1;
  else if (std::find(kNo.begin(), kNo.end(), value.View()) != kNo.end())
    *Target = 0;
  else
    reader.Report(kSyntaxExpected, "YES,Y,ON,TRUE,ENABLE,NO,N,OFF,FALSE or DISABLE");
}

void NumberOption::Parse(ConfigReader& reader) {
  const ShortString value = reader.ReadValue(kBlank);
  int32_t number = 0;
  if (ParseNumber(value, number))
    StoreLowBytes(Target, number, Width);
  else
    reader.Report(kNumberExpected, value);
}

void NumberListOption::Parse(ConfigReader& reader) {
  // The comma separates the numbers, the others end the list. A blank after a comma is harmless,
  // as ReadToken skips leading blanks, but one before it ends the list early.
  static const CharSet kElementEnd{kTab, kCr, ' ', ','};
  uint8_t stored = 0;
  for (uint8_t i = 1; i <= Count; ++i) {
    ShortString token;
    if (!reader.ReadToken(kElementEnd, false, token)) break;
    // A number before the last must be followed by a comma. For "1,2" with Count 3 the loop stops
    // at the 2 without storing it, stored stays 1, and the syntax error follows.
    if (i < Count && reader.LastDelimiter != ',') break;
    int32_t number = 0;
    if (!ParseNumber(token, number)) return reader.Report(kNumberExpected, token);
    // Written at once, so numbers before a faulty one stay in the target even though an error is
    // reported.
    Target[i - 1] = static_cast<uint8_t>(number);
    stored = i;
  }
  if (stored < Count) return reader.Report(kSyntaxExpected, ",<number>");
  const char last = reader.LastDelimiter;
  // A comma after the last number means there are too many; the Count values are already stored by
  // then.
  if (last != kTab && last != kCr && last != ' ')
    reader.Report(kUnexpectedChar, ShortString(std::string_view(&last, 1)));
}

void ChoiceOption::Parse(ConfigReader& reader) {
  ShortString value = UpperCaseCopy(reader.ReadValue(kBlank));
  // "#" gives the number directly, without checking that it occurs in the table.
  if (value.Length() > 0 && value.At(1) == '#') {
    value.Delete(1, 1);
    int32_t number = 0;
    if (ParseNumber(value, number))
      StoreLowBytes(Target, number, Width);
    else
      reader.Report(kNumberExpected, value);
    return;
  }
  const std::string_view table = Choices->View();
  size_t pos = 0;
  while (pos < table.size()) {
    // The table is a row of word, NUL and Width value bytes. With "NO", NUL, 0, "YES", NUL, 1 and
    // Width 1, the first word ends at 2, its value is at 3 and the next word starts at 4. Stepping
    // over the value by Width keeps a zero value from being taken for a NUL.
    const size_t word_end = std::min(table.find('\0', pos), table.size());
    const ShortString word(table.substr(pos, word_end - pos));
    const size_t value_pos = word_end + 1;
    if (value_pos + Width > table.size()) break;
    if (UpperCaseCopy(word) == value) {
      std::copy_n(table.data() + value_pos, Width, Target);
      return;
    }
    pos = value_pos + Width;
  }
  reader.Report(kUnknownWord, value);
}

ShortString StringOption::ReadString(ConfigReader& reader) const {
  const ShortString value = reader.ReadValue(Terminators);
  return UpCase ? UpperCaseCopy(value) : value;
}

void StringOption::Parse(ConfigReader& reader) {
  const ShortString value = ReadString(reader);
  if (MaxLen == 1) {
    // An empty value has no character to store: the field keeps what it held.
    if (value.Length() > 0) *Target = static_cast<uint8_t>(value.At(1));
    return;
  }
  // MaxLen counts the length byte too, so 80 allows 79 characters; longer text is cut without a
  // report.
  const size_t length = std::min<size_t>(value.Length(), MaxLen - 1u);
  Target[0] = static_cast<uint8_t>(length);
  std::copy_n(value.View().data(), length, Target + 1);
}

StringListOption::StringListOption(const ShortString& name, StringList* list_head, const CharSet& terminators,
                                   uint8_t max_len, bool up_case, bool owns_list, Option* next)
    : StringOption(name, nullptr, terminators, max_len, up_case, next), OwnsList(owns_list), ListHead(list_head) {
  // The list belongs to the caller and must outlive the option; Target stays null because Parse
  // writes only to the list.
  ListHead->clear();
}

void StringListOption::Parse(ConfigReader& reader) {
  const ShortString value = ReadString(reader);
  // The same limit as for StringOption, but here text that is too long is refused instead of cut.
  if (value.Length() + 1 > MaxLen) return reader.Report(kDataTooLong);
  ListHead->push_front(value);
}

void StringListOption::Done() {
  // Must come before the base Done, which deletes this object.
  if (OwnsList) ListHead->clear();
  StringOption::Done();
}

VideoModeOption::VideoModeOption(const ShortString& name, ConfigRecord& record, Option* next)
    : NumberOption(name, nullptr, 2, next), record_(record) {}

void VideoModeOption::SetLines(ConfigReader& reader, const ShortString& text) {
  int32_t lines = 0;
  // Accepts 10 to 61 lines, which gives -52 to -1: 50 becomes -12. The negative sign sets a line
  // count apart from a mode number.
  if (ParseNumber(text, lines) && lines >= 10 && lines <= 61)
    record_.Put16(rec::kVideoMode, static_cast<uint16_t>(lines - 62));
  else
    reader.Report(kUnknownWord);
}

void VideoModeOption::SetColumns(ConfigReader& reader, const ShortString& text) {
  if (text.View() == "80")
    record_.Put8(rec::kVideoColumns, 80);
  else if (text.View() == "90")
    record_.Put8(rec::kVideoColumns, 90);
  else
    reader.Report(kUnknownWord);
}

void VideoModeOption::Parse(ConfigReader& reader) {
  ShortString value = reader.ReadValue(kBlank);
  // Set before any check because the later Report calls pass only a code and leave ErrorText
  // alone; the message then shows the value as it was typed.
  reader.ErrorText = value;
  if (value.Length() > 0 && value.At(1) == '#') {
    value.Delete(1, 1);
    int32_t number = 0;
    if (ParseNumber(value, number))
      record_.Put16(rec::kVideoMode, static_cast<uint16_t>(number));
    else
      reader.Report(kNumberExpected);
    return;
  }
  value = UpperCaseCopy(value);
  if (value.Length() < 3) return reader.Report(kUnknownWord);
  const std::string_view v = value.View();
  if (v[0] == 'L') return SetLines(reader, ShortString(v.substr(1)));
  if (v[0] == 'C') return SetColumns(reader, ShortString(v.substr(1)));
  const size_t x = v.find('X');
  // At least two characters must stand before the X: "80X25" has x = 2, with lines "25" and
  // columns "80".
  if (x == std::string_view::npos || x < 2) return reader.Report(kUnknownWord);
  // Both parts are tried independently, so a valid column count is stored even if the line count
  // was reported as wrong.
  SetLines(reader, ShortString(v.substr(x + 1)));
  SetColumns(reader, ShortString(v.substr(0, x)));
}

void DisposeOptions(Option*& option_list) {
  while (option_list) {
    // Next is read first, because Done deletes the object.
    Option* next = option_list->Next;
    option_list->Done();
    option_list = next;
  }
}

// The comparison is exact, so the name must be upper-cased by the caller. With equal names the one
// registered last is found.
Option* FindOption(Option* option_list, const ShortString& name) {
  for (Option* o = option_list; o; o = o->Next)
    if (o->Name == name) return o;
  return nullptr;
}

}  // namespace quirn::cfgcomp
