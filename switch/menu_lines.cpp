/*
 * Cuts the menu text into lines and works them into the caller's MenuChoice. A MenuReader is fed
 * line after line until Feed returns true; Finish then builds the command from the kind and text
 * that the last Feed left behind. Results gather in the choice between calls: the M and P settings
 * stay until a later line of that kind, while the three flags are reset by each line.
 */
#include "switch/menu_lines.hpp"

#include "common/string_helpers.hpp"
#include "switch/switch_numbers.hpp"

namespace quirn::switcher {

std::vector<ShortString> SplitMenuLines(std::string_view text) {
  std::vector<ShortString> lines;
  size_t i = 0;
  while (i < text.size() && text[i] != '\x1A') {
    const size_t start = i;
    while (i < text.size() && text[i] != '\r' && text[i] != '\x1A') ++i;
    lines.emplace_back(text.substr(start, i - start));
    if (i < text.size() && text[i] == '\r') {
      ++i;
      if (i < text.size() && text[i] == '\n') ++i;
    }
  }
  return lines;
}

bool MenuReader::Feed(ShortString line) {
  // Flags stand right after the separator in the order "," ";" "*"; without a separator they
  // are looked for at the start of the line (where no comma can be).
  const size_t comma = line.View().find(',');
  // ShortString positions count from 1, so comma + 2 is the character after the comma: in
  // "12,;dir" the comma has index 2 and the flag position is 4.
  const size_t flag_pos = comma == std::string_view::npos ? 1 : comma + 2;
  c_.SkipCallerParams = c_.PauseAfterRun = c_.ClearScreenFirst = false;
  auto take = [&](char flag, bool& set) {
    if (line.Length() >= flag_pos && line.At(flag_pos) == flag) {
      line.Delete(flag_pos, 1);
      set = true;
    }
  };
  // A flag that is found gets deleted, which moves the next character to flag_pos, so one position
  // serves all three tests. The order is fixed: "5,*;X" loses its "*" but keeps ";X" as text.
  if (comma != std::string_view::npos) take(',', c_.SkipCallerParams);
  take(';', c_.PauseAfterRun);
  take('*', c_.ClearScreenFirst);

  const std::string_view v = line.View();
  if (comma == std::string_view::npos) {
    last_kind_ = Kind::kOther;
    last_text_ = line;
    return false;
  }
  const std::string_view key = v.substr(0, comma);
  const std::string_view rest = v.substr(comma + 1);
  last_text_ = rest;
  if (key.size() == 1) {
    if (key[0] == 'M' || key[0] == 'm') {
      last_kind_ = Kind::kMemLine;
      ApplyMemLine(rest);
    } else if (key[0] == 'P' || key[0] == 'p') {
      last_kind_ = Kind::kParamLine;
      ApplyParamLine(rest);
    } else {
      last_kind_ = Kind::kOther;
    }
    return false;
  }
  const auto number = ParseNumber(key);
  if (!number) {
    last_kind_ = Kind::kOther;
    return false;
  }
  last_kind_ = Kind::kEntry;
  return Low16(*number) == int16_t{c_.KeyCode};
}

void MenuReader::ApplyMemLine(std::string_view rest) {
  const size_t comma = rest.find(',');
  ShortString prefix(rest.substr(0, comma));
  prefix.SetLength(prefix.Length() > kMemParamPrefixMax ? kMemParamPrefixMax : prefix.Length());
  c_.MemParamPrefix = UpperCaseCopy(prefix);
  // Without a second field the offset of an earlier M line stays; a field that is no number sets
  // it to 0.
  if (comma == std::string_view::npos) return;
  const auto offset = ParseNumber(rest.substr(comma + 1));
  c_.MemParamOffset = offset ? Low16(*offset) : int16_t{0};
}

void MenuReader::ApplyParamLine(std::string_view rest) {
  c_.PassedParams.reset();
  if (rest.empty()) return;
  for (;;) {
    const size_t comma = rest.find(',');
    // The remainder is taken of the 16-bit value as an unsigned byte.
    if (const auto n = ParseNumber(rest.substr(0, comma))) {
      // 257 becomes item 1. An item outside the set is dropped, and so is a field that is no
      // number.
      const auto item = static_cast<uint8_t>(Low16(*n));
      if (item < c_.PassedParams.size()) c_.PassedParams.set(item);
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
}

void MenuReader::Finish() {
  c_.CommandText = ShortString();
  // When the last line was an M or P line, or no line was fed at all, the command stays empty.
  if (last_kind_ == Kind::kEntry || last_kind_ == Kind::kOther) {
    c_.CommandText = last_text_;
    if (c_.CommandText.Length() > kCommandTextMax) c_.CommandText.SetLength(kCommandTextMax);
  }
  const std::string_view cmd = c_.CommandText.View();
  const size_t blank = cmd.find(' ');
  c_.ProgramName = ShortString(cmd.substr(0, blank));
  ShortString params;
  if (blank != std::string_view::npos) params = ShortString(cmd.substr(blank + 1));
  c_.ParameterText = params;
}

}  // namespace quirn::switcher
