/*
 * Cuts the configuration text into tokens and section values. ReadValue relies on ReadToken, which
 * searches line_buffer_ for a delimiter and lets ReadNextLine refill it once the line is used up.
 * Whatever stays in line_buffer_ is where the next call goes on.
 */
#include "cfgcomp/config_reader.hpp"

#include <string_view>

namespace quirn::cfgcomp {

namespace {

void RemoveLeadingBlanks(std::string& s) {
  size_t n = 0;
  while (n < s.size() && (s[n] == ' ' || s[n] == kTab)) ++n;
  s.erase(0, n);
}

}  // namespace

void ConfigReader::ReadNextLine() {
  line_buffer_ = std::string(input_.ReadLine().View());
  ++LineNo;
  RemoveLeadingBlanks(line_buffer_);
  // Only a ';' as the first nonblank character empties the line; a later one stays part of the
  // text.
  if (!line_buffer_.empty() && line_buffer_[0] == kComment) line_buffer_.clear();
  line_buffer_ += kCr;
}

bool ConfigReader::ReadToken(const CharSet& delimiters, bool keep_delimiter, ShortString& token) {
  static constexpr std::string_view kLoneCr = "\r";
  for (;;) {
    if (AtEnd()) return false;
    if (!line_buffer_.empty() && line_buffer_[0] == kCr) line_buffer_.clear();
    while (line_buffer_.empty() || line_buffer_ == kLoneCr) {
      if (input_.Eof()) break;
      ReadNextLine();
    }
    RemoveLeadingBlanks(line_buffer_);
    // At the end of the text a line just used up still shows its CR mark to the search, so a
    // delimiter set with CR yields one last empty token.
    const std::string_view searched = line_buffer_.empty() ? kLoneCr : std::string_view(line_buffer_);
    for (size_t i = 0; i < searched.size(); ++i) {
      if (!delimiters.Has(searched[i])) continue;
      LastDelimiter = searched[i];
      token = ShortString(searched.substr(0, i));
      // The token is taken before this erase because searched looks into line_buffer_. The min
      // covers the lone CR at the end of the text, when the buffer itself is empty.
      line_buffer_.erase(0, std::min(line_buffer_.size(), keep_delimiter ? i : i + 1));
      return true;
    }
    line_buffer_.clear();
  }
}

ShortString ConfigReader::ReadValue(const CharSet& extra_delimiters) {
  CharSet delimiters{kTab, kLf, kCr, kSectionOpen};
  delimiters.Add(extra_delimiters);
  ShortString token;
  if (!ReadToken(delimiters, true, token)) return {};
  // A CR that ended the value is dropped too, which leaves the buffer empty and makes the next
  // read fetch a new line.
  if (!line_buffer_.empty() && line_buffer_[0] != kSectionOpen) line_buffer_.erase(0, 1);
  return token;
}

}  // namespace quirn::cfgcomp
