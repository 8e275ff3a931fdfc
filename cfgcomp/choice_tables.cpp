/*
 * Load turns lists of words and values into the packed tables by way of Encode, which keeps the
 * order of each list. Several words may share one value, so synonyms need no handling beyond their
 * own entries.
 */
#include "cfgcomp/choice_tables.hpp"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace quirn::cfgcomp {

namespace {

using Entries = std::initializer_list<std::pair<std::string_view, uint8_t>>;

// {"No", 0}, {"Analog", 1} becomes N o 00 00 A n a l o g 00 01. A value byte may itself be 00h, so
// a table must be walked entry by entry, taking the byte after the terminator as the value.
ShortString Encode(Entries entries) {
  ShortString table;
  for (const auto& [word, value] : entries) {
    table.Append(word);
    table.Append('\0');
    table.Append(static_cast<char>(value));
  }
  return table;
}

}  // namespace

void ChoiceTables::Load() {
  MsVertMode = Encode({{"No", 0}, {"Analog", 1}, {"Digital", 2}});
  MsHorizMode = Encode({{"No", 0}, {"AbsRev", 1}, {"Abs", 2}, {"RelRev", 3}, {"Rel", 4}});
  ExitMode = Encode({{"Immed", 0}, {"Double", 1}, {"Ask", 2}});
  Wrap = Encode({{"No", 0}, {"N", 0}, {"Off", 0}, {"Disable", 0}, {"False", 0}, {"Yes", 1}, {"Y", 1},
                 {"On", 1}, {"Enable", 1}, {"True", 1}, {"Normal", 1}, {"Word", 2}});
  PrnLineTrm = Encode({{"CRLF", 0}, {"CR", 1}, {"LF", 2}});
  FormWrap = Encode({{"No", 0}, {"N", 0}, {"Off", 0}, {"Disable", 0}, {"False", 0}, {"LeftAlign", 0},
                     {"Yes", 1}, {"Y", 1}, {"On", 1}, {"Enable", 1}, {"True", 1}, {"KeepIndent", 1},
                     {"RightAlign", 2}});
  CmdType = Encode({{"Both", 0}, {"All", 0}, {"Long", 1}, {"Short", 2}});
  DefRange = Encode({{"SameWord", 0}, {"SW", 0}, {"SameLine", 4}, {"SL", 4}, {"SameChapter", 2}, {"SC", 2},
                     {"SameBlock", 3}, {"SB", 3}, {"SameFile", 1}, {"SF", 1}});
  CleanHistory = Encode({{"No", 0}, {"N", 0}, {"Off", 0}, {"Disable", 0}, {"False", 0}, {"ListChk", 1},
                         {"AddChk", 2}});
  // Ask takes 1 here, so the plain yes words give 2, unlike in Wrap and FormWrap, where they give
  // 1.
  WrappedSearch = Encode({{"Never", 0}, {"No", 0}, {"N", 0}, {"Off", 0}, {"Disable", 0}, {"False", 0},
                          {"Always", 2}, {"Yes", 2}, {"Y", 2}, {"On", 2}, {"Enable", 2}, {"True", 2},
                          {"Ask", 1}});
}

}  // namespace quirn::cfgcomp
