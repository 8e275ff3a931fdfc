#pragma once
// The words that the choice options accept. Each table is a string of entries, each the word's
// characters, one 00h byte and the value's byte; the first entry whose word matches wins.
#include "common/short_string.hpp"

namespace quirn::cfgcomp {

struct ChoiceTables {
  ShortString MsVertMode;
  ShortString MsHorizMode;
  ShortString ExitMode;
  ShortString Wrap;
  ShortString PrnLineTrm;
  ShortString FormWrap;
  ShortString CmdType;
  ShortString DefRange;
  ShortString CleanHistory;
  ShortString WrappedSearch;

  void Load();
};

}  // namespace quirn::cfgcomp
