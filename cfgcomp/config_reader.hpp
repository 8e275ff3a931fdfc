#pragma once
// The reader of the configuration text: tokens and section values taken line by line, and the
// problem found while reading, kept as a code, a line number and a text for the driver's report.
#include <cstdint>
#include <string>

#include "cfgcomp/char_set.hpp"
#include "cfgcomp/text_input.hpp"
#include "common/short_string.hpp"

namespace quirn::cfgcomp {

// ParseError codes; each has its message in the driver.
enum ParseErrorCode : uint8_t {
  kParseOk = 0,
  kNoSection = 3,
  kSectionNotClosed = 4,
  kUnknownSection = 5,
  kNoConfigText = 6,
  kNumberExpected = 7,
  kSyntaxExpected = 8,
  kUnexpectedChar = 9,
  kBadAttrOption = 10,
  kUnknownWord = 11,
  kDataTooLong = 12,
};

class ConfigReader {
 public:
  static constexpr char kSectionOpen = '[';
  static constexpr char kSectionClose = ']';
  static constexpr char kComment = ';';

  explicit ConfigReader(TextInput& input) : input_(input) {}

  // The text up to the first character of `delimiters`, reading further lines as needed; a line
  // without any of them is dropped whole. With `keep_delimiter` the delimiter stays unread.
  bool ReadToken(const CharSet& delimiters, bool keep_delimiter, ShortString& token);
  // A section's value: up to TAB, LF, CR, "[" or one of `extra_delimiters`. The delimiter that
  // ended it is consumed unless it is a "[", which may open the next section on the same line.
  ShortString ReadValue(const CharSet& extra_delimiters);

  bool AtEnd() { return input_.Eof() && line_buffer_.empty(); }

  // Records a problem at the line being read.
  void Report(ParseErrorCode code, const ShortString& text) {
    ParseError = code;
    ErrorText = text;
    ErrorLine = LineNo;
  }
  void Report(ParseErrorCode code) {
    ParseError = code;
    ErrorLine = LineNo;
  }

  const std::string& LineBuffer() const { return line_buffer_; }

  uint32_t LineNo = 0;
  char LastDelimiter = 0;
  uint8_t ParseError = kParseOk;
  uint32_t ErrorLine = 0;
  ShortString ErrorText;

 private:
  void ReadNextLine();

  TextInput& input_;
  // The unread rest of the current line, ending with the CR mark (up to 255 characters + CR).
  std::string line_buffer_;
};

}  // namespace quirn::cfgcomp
