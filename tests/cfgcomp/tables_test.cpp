/*
 * Reads texts with character and attribute tables and compares the code, the error text and the
 * entries that came out. The entries of all tables of a kind are in one list, each pointing to its
 * table's name; they are copied into plain views so that whole lists can be compared. The last
 * test looks tables up by name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cfgcomp/tables.hpp"
#include "text_run.hpp"

namespace quirn::cfgcomp {
namespace {

using test::TextRun;

// Holds the name itself and not the pointer, so that equality compares the texts.
struct CharEntryView {
  std::string table;
  char first;
  std::string chars;
  bool operator==(const CharEntryView&) const = default;
};

struct AttrEntryView {
  std::string table;
  char beg, end;
  uint8_t flags, attribute;
  bool operator==(const AttrEntryView&) const = default;
};

// Entries come out in the order in which the text gives them.
std::vector<CharEntryView> CharEntries(const TextRun& run) {
  std::vector<CharEntryView> v;
  for (const auto& e : run.config.CharTables.entries)
    v.push_back({e.TableName->Str(), static_cast<char>(e.FirstChar), e.NewChars.Str()});
  return v;
}

std::vector<AttrEntryView> AttrEntries(const TextRun& run) {
  std::vector<AttrEntryView> v;
  for (const auto& e : run.config.AttrTables.entries)
    v.push_back({e.TableName->Str(), static_cast<char>(e.BegChar), static_cast<char>(e.EndChar), e.Flags,
                 e.AttributeByte});
  return v;
}

struct CharCase {
  const char* what;
  std::string text;
  uint8_t code;
  std::string error_text;
  std::vector<CharEntryView> entries;
};

TEST(CharTableSection, EntriesAndSyntaxErrors) {
  // One character before the bracket counts: "ABC (" gives A, and no character at all gives a zero
  // byte. Blanks after the opening bracket go, those before the closing one stay, hence "x y ".
  // Entries completed before an error remain, even when the error is in the text right behind
  // them.
  const CharCase cases[] = {
      {"two entries", "[ChrTab] \"Greek\" a (xyz), b (u).", kParseOk, "", {{"Greek", 'a', "xyz"}, {"Greek", 'b', "u"}}},
      {"over several lines, text before the name ignored", "[ChrTab] name: \"My Tab\"\r\n ABC ( x y )\r\n,\r\n(z).",
       kParseOk, "", {{"My Tab", 'A', "x y "}, {"My Tab", '\0', "z"}}},
      {"no name", "[ChrTab] Greek a (x).", kSyntaxExpected, "\"<name>\"", {}},
      {"no bracket", "[ChrTab] \"G\" a", kSyntaxExpected, "<FirstChar> (<NewChars>)", {}},
      {"empty new characters", "[ChrTab] \"G\" a (x), b ().", kSyntaxExpected, "(<NewChars...>)", {{"G", 'a', "x"}}},
      {"text before the comma", "[ChrTab] \"G\" a (x) b, c (y).", kSyntaxExpected, " ,<FirstChar> or '.'",
       {{"G", 'a', "x"}}},
      {"text ends after an entry", "[ChrTab] \"G\" a (x)", kSyntaxExpected, "',' or '.'", {{"G", 'a', "x"}}},
  };
  for (const auto& c : cases) {
    TextRun run(c.text);
    EXPECT_EQ(run.reader().ParseError, c.code) << c.what;
    if (c.code != kParseOk) {
      EXPECT_EQ(run.reader().ErrorText.Str(), c.error_text) << c.what;
    }
    EXPECT_EQ(CharEntries(run), c.entries) << c.what;
  }
}

struct AttrCase {
  const char* what;
  std::string text;
  uint8_t code;
  std::string error_text;
  std::vector<AttrEntryView> entries;
};

// The flags add up from the cases: 01h is in all of them, S gives 02h, H 08h, two equal characters
// 10h, F and L together 60h, and the last entry of a properly ended table 80h. So (** $1F H) is
// 01h + 08h + 10h = 19h.
TEST(AttrTableSection, EntriesFlagsAndErrors) {
  // An unknown letter ends its word but neither the entry nor the table: "HXF" keeps the H and
  // loses the F, while in "X H" the H is a new word and counts. Unlike a character entry, an
  // attribute entry is missing when other text stands between its bracket and the comma. The
  // attribute may be negative, -1 giving FFh, but 256 is refused.
  const AttrCase cases[] = {
      {"pair and single", "[AttrTab] \"Marks\" (** $1F H), (_ 14).", kParseOk, "",
       {{"Marks", '*', '*', 0x19, 0x1F}, {"Marks", '_', '_', 0x81, 14}}},
      {"letters in any case and words", "[AttrTab] \"M\" (<> 7 fl h) , (a 1 s).", kParseOk, "",
       {{"M", '<', '>', 0x69, 7}, {"M", 'a', 'a', 0x83, 1}}},
      {"unknown letter still adds the entry", "[AttrTab] \"M\" (a 20 X H), (b 1).", kBadAttrOption,
       "Unknown option for attributes!", {{"M", 'a', 'a', 0x09, 20}, {"M", 'b', 'b', 0x81, 1}}},
      {"bad letter ends its word only", "[AttrTab] \"M\" (a 20 HXF).", kBadAttrOption,
       "Unknown option for attributes!", {{"M", 'a', 'a', 0x89, 20}}},
      {"S on a pair", "[AttrTab] \"M\" (aa 5 S).", kBadAttrOption, "'S'-option only for single-char-attribs!",
       {{"M", 'a', 'a', 0x91, 5}}},
      {"blank before the bracket", "[AttrTab] \"M\" (a 20 ).", kSyntaxExpected, "<options (H|F|S|L...)>", {}},
      {"negative attribute keeps its low byte", "[AttrTab] \"M\" (a -1).", kParseOk, "", {{"M", 'a', 'a', 0x81, 0xFF}}},
      {"attribute above 255", "[AttrTab] \"M\" (a 256).", kSyntaxExpected, "<AttributeByte>", {}},
      {"attribute missing", "[AttrTab] \"M\" (a ).", kSyntaxExpected, "<AttributeByte>", {}},
      {"three characters", "[AttrTab] \"M\" (abc 5).", kSyntaxExpected, "(<BegChar><EndChar>) or (<Char>)", {}},
      {"bracket right after one character is the second", "[AttrTab] \"M\" (a) 5).", kParseOk, "",
       {{"M", 'a', ')', 0x81, 5}}},
      {"bracket right after two characters", "[AttrTab] \"M\" (ab) 5).", kSyntaxExpected,
       "(<BegChar><EndChar>) or (<Char>)", {}},
      {"text before the bracket", "[AttrTab] \"M\" x(a 5).", kSyntaxExpected, "'('", {}},
      {"text before the comma", "[AttrTab] \"M\" (a 5) x, (b 6).", kSyntaxExpected, "',' or '.'", {}},
      {"stopped after two entries", "[AttrTab] \"M\" (a 1), (b 2), c", kSyntaxExpected, "'('",
       {{"M", 'a', 'a', 0x01, 1}, {"M", 'b', 'b', 0x01, 2}}},
  };
  for (const auto& c : cases) {
    TextRun run(c.text);
    EXPECT_EQ(run.reader().ParseError, c.code) << c.what;
    if (c.code != kParseOk) {
      EXPECT_EQ(run.reader().ErrorText.Str(), c.error_text) << c.what;
    }
    EXPECT_EQ(AttrEntries(run), c.entries) << c.what;
  }
}

// This problem lets the table be read to its end, but the section after it is not taken up.
TEST(AttrTableSection, BadLetterStopsTheReadingAfterItsSection) {
  TextRun run("[AttrTab] \"M\" (a 1 X). [ScanLines] 5");
  EXPECT_EQ(run.reader().ParseError, kBadAttrOption);
  // Offset 54 is the word of ScanLines, which would be 5 had the reading gone on.
  EXPECT_EQ(run.Word(54), 0);
}

TEST(FindTable, ByUpperCasedNameFirstOfEqualNames) {
  TextRun run(
      "[ChrTab] \"Greek\" a (x).\r\n[ChrTab] \"Latin\" b (y), c (z).\r\n[ChrTab] \"greek\" d (w).\r\n"
      "[AttrTab] \"Marks\" (a 1).");
  ASSERT_EQ(run.reader().ParseError, kParseOk);
  const auto& chars = run.config.CharTables;
  // The third table has the same name once upper-cased; the first one wins.
  EXPECT_EQ(FindCharTable(chars, "GREEK"), 0);
  EXPECT_EQ(FindCharTable(chars, "LATIN"), 1);
  EXPECT_EQ(FindCharTable(chars, "Latin"), -2);  // callers pass upper-cased names
  // -2 stands for a name that no table has, -1 for an empty name, so the two can be told apart.
  EXPECT_EQ(FindCharTable(chars, "NONE"), -2);
  EXPECT_EQ(FindCharTable(chars, ""), -1);
  EXPECT_EQ(FindAttrTable(run.config.AttrTables, "MARKS"), 0);
  // The two kinds are searched separately: a character table's name is unknown among the attribute
  // tables.
  EXPECT_EQ(FindAttrTable(run.config.AttrTables, "GREEK"), -2);
}

}  // namespace
}  // namespace quirn::cfgcomp
