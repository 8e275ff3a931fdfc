/*
 * Loads the choice tables and compares one of them byte for byte and the lengths of ten with their
 * limit.
 */
#include "cfgcomp/choice_tables.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quirn::cfgcomp {
namespace {

TEST(ChoiceTables, EncodingAndSizes) {
  ChoiceTables t;
  t.Load();
  // Each word is followed by a zero byte and its value, 4 + 8 + 9 = 21 bytes.
  EXPECT_EQ(t.MsVertMode.Str(), std::string("No\0\0Analog\0\1Digital\0\2", 21));
  EXPECT_EQ(t.FormWrap.Length(), 89u);
  for (const ShortString* table : {&t.MsVertMode, &t.MsHorizMode, &t.ExitMode, &t.Wrap, &t.PrnLineTrm, &t.FormWrap,
                                   &t.CmdType, &t.DefRange, &t.CleanHistory, &t.WrappedSearch})
    EXPECT_LE(table->Length(), 100u);
}

}  // namespace
}  // namespace quirn::cfgcomp
