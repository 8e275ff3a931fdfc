// The reading of whole texts: sections, values, comments, line ends and the problems reported.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cfgcomp/config_record.hpp"
#include "text_run.hpp"

namespace quirn::cfgcomp {
namespace {

using test::TextRun;

// Bytes expected at an offset of the configuration record.
struct FieldBytes {
  size_t offset;
  std::string bytes;
};

// One text with its expected outcome; an empty field list means that nothing of the record is
// compared.
struct TextCase {
  const char* what;
  std::string text;
  uint8_t code;
  uint32_t error_line;  // LineNo for codes 3 and 4
  std::string error_text;
  std::vector<FieldBytes> fields;
};

// Words are stored low byte first: W(0x1170) gives the bytes 70h, 11h.
std::string W(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
// The explicit count makes B(0) a string of one zero byte and not an empty one.
std::string B(uint8_t v) { return std::string(1, static_cast<char>(v)); }

// Compares the code, then the line and text as far as the code has them, then the record bytes.
void Check(const TextCase& c) {
  TextRun run(c.text);
  const ConfigReader& r = run.reader();
  EXPECT_EQ(r.ParseError, c.code) << c.what;
  // These two outcomes are reported with the line the reader had got to, the others with the line
  // noted when the problem was found.
  if (c.code == kNoSection || c.code == kSectionNotClosed) {
    EXPECT_EQ(r.LineNo, c.error_line) << c.what;
  } else if (c.code != kParseOk) {
    EXPECT_EQ(r.ErrorLine, c.error_line) << c.what;
  }
  // For a text without sections the error text is not compared, so its cases leave it empty.
  if (c.code != kParseOk && c.code != kNoSection) {
    EXPECT_EQ(r.ErrorText.Str(), c.error_text) << c.what;
  }
  // Fields are compared after a problem too, which shows what was stored before it and what was
  // left alone.
  for (const auto& f : c.fields) EXPECT_EQ(run.Bytes(f.offset, f.bytes.size()), f.bytes) << c.what << " @" << f.offset;
}

// An unknown section is noted and the reading goes on; its code stays unless a later problem
// replaces it. A bad value ends the reading at once. A semicolon starts a comment where it is the
// first character of a line other than blanks, but within a line it is plain text, as in
// "[SymBoolOR] ;".
TEST(ParseSections, ReaderRules) {
  // 11 + 240 + 5 = 256 characters, one more than is read of a line: the final 5 is lost and the
  // value becomes 1234.
  const std::string long_line = "[ScanLines]" + std::string(240, ' ') + "12345";  // 256 characters
  const TextCase cases[] = {
      {"empty text", "", kNoSection, 0, "", {}},
      {"comments and blank lines only", "; one\r\n\r\n   \t\r\n  ;x [ScanLines] 5\r\n", kNoSection, 4, "", {}},
      {"two sections on one line", "[ScanLines] 50 [UseMouse] No", kParseOk, 0, "",
       {{rec::kScanLines, W(50)}, {rec::kUseMouse, B(0)}}},
      {"value on a later line", "[ScanLines]\r\n; comment\r\n\r\n   50\r\n", kParseOk, 0, "", {{rec::kScanLines, W(50)}}},
      {"lone CR line ends", "[ScanLines]\r50\r[UseMouse]\rno\r", kParseOk, 0, "",
       {{rec::kScanLines, W(50)}, {rec::kUseMouse, B(0)}}},
      {"section as the very last line", "[UseMouse] no\r\n[ScanLines]", kNumberExpected, 2, "", {{rec::kUseMouse, B(0)}}},
      {"section as the last line with line end", "[ScanLines]\r\n", kNumberExpected, 1, "", {}},
      {"name broken over two lines", "[Scan\r\nLines] 5\r\n[UseMouse] no", kUnknownSection, 2, "LINES",
       {{rec::kScanLines, W(0)}, {rec::kUseMouse, B(0)}}},
      {"blank before the bracket", "[ScanLines ] 5", kUnknownSection, 1, "SCANLINES ", {{rec::kScanLines, W(0)}}},
      {"leading blanks of the name go", "[  scanlines] 7", kParseOk, 0, "", {{rec::kScanLines, W(7)}}},
      {"semicolon inside a line is text", "[SymBoolOR] ;", kParseOk, 0, "", {{rec::kSymBoolOR, ";"}}},
      {"free text after a value, then a section", "[ScanLines] 5 note[UseMouse]no", kParseOk, 0, "",
       {{rec::kScanLines, W(5)}, {rec::kUseMouse, B(0)}}},
      {"bracket in free text starts a section", "[ScanLines] 5\r\nsee [x] here\r\n[UseMouse] no", kUnknownSection, 2,
       "X", {{rec::kUseMouse, B(0)}}},
      {"only the last unknown section is kept", "[A] [ScanLines] 9 [B]\r\n[UseMouse] off", kUnknownSection, 1, "B",
       {{rec::kScanLines, W(9)}, {rec::kUseMouse, B(0)}}},
      {"a later problem replaces an unknown section", "[Foo]\r\n[ScanLines] zz\r\n[UseMouse] no", kNumberExpected, 2,
       "zz", {{rec::kUseMouse, B(1)}}},
      {"reading stops at a problem", "[ScanLines] x1 [UseMouse] no", kNumberExpected, 1, "x1", {{rec::kUseMouse, B(1)}}},
      {"line of 256 characters", long_line, kParseOk, 0, "", {{rec::kScanLines, W(1234)}}},
      {"lone LF ends a value", "[SameWordID] ab\ncd", kParseOk, 0, "", {{rec::kSameWordID, "\x02" "AB"}}},
      {"1Ah ends the text", "[ScanLines] 5\x1A[UseMouse] no", kParseOk, 0, "",
       {{rec::kScanLines, W(5)}, {rec::kUseMouse, B(1)}}},
      {"text ends inside a name", "[ScanLines] 5\r\n[Scan", kSectionNotClosed, 2, "", {{rec::kScanLines, W(5)}}},
      {"name runs into a bracket", "\r\n[Scan[Lines] 5", kSectionNotClosed, 2, "Scan", {}},
      {"second value of a key wins", "[ScanLines] 5 [ScanLines] 6", kParseOk, 0, "", {{rec::kScanLines, W(6)}}},
  };
  for (const auto& c : cases) Check(c);
}

// Numbers are read as signed 32-bit values and then cut to the field: 70000 is 11170h and leaves
// 1170h in a word, 300 is 12Ch and leaves 44 in a byte. So 2147483648 is refused, one above the
// largest such value, and so are nine hex digits even when their value is 1. Lists store each
// number as it is read, so "7,x,3" leaves the 7 in place.
TEST(ParseSections, OptionKinds) {
  // Palette entries take three bytes each, so PalF, entry 15, lies at offset 45. Strings hold a
  // length byte before their text, which is upper-cased and cut to the field, while single
  // characters stay as typed. In SameWordIDs one character is taken; the W behind it does not come
  // from the text. Lines and columns of a video size are stored independently: "80x5" keeps the 80
  // and "79X25" keeps the lines, though both are reported as unknown.
  const TextCase cases[] = {
      {"bool words", "[HardScroll] on [HardPage] Enable [ShowBGr] y [UseMouse] FALSE", kParseOk, 0, "",
       {{rec::kHardScroll, "\x01\x01"}, {rec::kShowBGr, B(1)}, {rec::kUseMouse, B(0)}}},
      {"bool digit refused", "[HardScroll] 1", kSyntaxExpected, 1, "YES,Y,ON,TRUE,ENABLE,NO,N,OFF,FALSE or DISABLE",
       {{rec::kHardScroll, B(0)}}},
      {"number hex and negative", "[ScanLines] $1F [DelayCLI] -1 [PosBarLen] +$10", kParseOk, 0, "",
       {{rec::kScanLines, W(31)}, {rec::kDelayCLI, W(0xFFFF)}, {rec::kPosBarLen, W(16)}}},
      {"number cut to its width", "[ScanLines] 70000 [TxtAttr] 300", kParseOk, 0, "",
       {{rec::kScanLines, W(0x1170)}, {rec::kTxtAttr, B(44)}}},
      {"number with letters", "[ScanLines] 12abc", kNumberExpected, 1, "12abc", {{rec::kScanLines, W(0)}}},
      {"number too large for 32 bits", "[ScanLines] 2147483648", kNumberExpected, 1, "2147483648", {}},
      {"hex of nine digits", "[ScanLines] $000000001", kNumberExpected, 1, "$000000001", {}},
      {"palette entry", "[Pal0] 63,0,0 [PalF] 1, 2,\r\n 3", kParseOk, 0, "",
       {{rec::kPalette, std::string("\x3F\x00\x00", 3)}, {rec::kPalette + 45, "\x01\x02\x03"}}},
      {"blank before a comma", "[Pal0] 63 ,0,0", kSyntaxExpected, 1, ",<number>", {}},
      {"too many numbers", "[Pal1] 1,2,3,4", kUnexpectedChar, 1, ",", {{rec::kPalette + 3, "\x01\x02\x03"}}},
      {"not a number in the list", "[Pal1] 7,x,3", kNumberExpected, 1, "x", {{rec::kPalette + 3, B(7)}}},
      {"list cut short by the end", "[Pal1] 7,", kSyntaxExpected, 1, ",<number>", {{rec::kPalette + 3, B(7)}}},
      {"choice words", "[MsVertMode] digital [Wrap] normal [DefRange] sl [CleanHistory] AddChk", kParseOk, 0, "",
       {{rec::kMsVertMode, B(2)}, {rec::kDefRange, B(4)}, {rec::kCleanHistory, B(2)}}},
      {"choice by number", "[MsVertMode] #7 [ExitMode] #$1ff", kParseOk, 0, "",
       {{rec::kMsVertMode, B(7)}, {rec::kExitMode, B(0xFF)}}},
      {"choice unknown word", "[MsVertMode] Both", kUnknownWord, 1, "BOTH", {{rec::kMsVertMode, B(1)}}},
      {"choice bad number", "[MsVertMode] #zz", kNumberExpected, 1, "ZZ", {}},
      {"string cut to 15", "[SameWordID] averyveryverylongword", kParseOk, 0, "",
       {{rec::kSameWordID, "\x0F" "AVERYVERYVERYLO"}}},
      {"string keeps inner and trailing blanks", "[BoolAND] a b  \r\n", kParseOk, 0, "",
       {{rec::kBoolAND, "\x05" "A B  "}}},
      {"two-character field takes one", "[SameWordIDs] xy", kParseOk, 0, "", {{rec::kSameWordIDs, "\x01XW"}}},
      {"single character kept as typed", "[SymQuote] 'x [SymCaseT] a", kParseOk, 0, "",
       {{rec::kSymQuote, "'"}, {rec::kSymCaseT, "a"}}},
      {"empty single character keeps its field", "[SymQuote]", kParseOk, 0, "", {{rec::kSymQuote, "\""}}},
      {"exe name too long", "[ExeFile] " + std::string(80, 'a'), kDataTooLong, 1, "", {}},
      {"video size", "[VideoMode] 80x25", kParseOk, 0, "", {{rec::kVideoMode, W(0xFFDB) + B(80)}}},
      {"video lines", "[VideoMode] L50", kParseOk, 0, "", {{rec::kVideoMode, W(0xFFF4) + B(0)}}},
      {"video columns", "[VideoMode] c90", kParseOk, 0, "", {{rec::kVideoMode, W(0) + B(90)}}},
      {"video mode number", "[VideoMode] #3", kParseOk, 0, "", {{rec::kVideoMode, W(3)}}},
      {"video lines out of range keep columns", "[VideoMode] 80x5", kUnknownWord, 1, "80x5",
       {{rec::kVideoMode, W(0) + B(80)}}},
      {"video columns unknown keep lines", "[VideoMode] 79X25", kUnknownWord, 1, "79X25",
       {{rec::kVideoMode, W(0xFFDB) + B(0)}}},
      {"video X too early", "[VideoMode] 8X25", kUnknownWord, 1, "8X25", {}},
      {"video too short", "[VideoMode] ab", kUnknownWord, 1, "ab", {}},
      {"video bad mode number keeps its text", "[VideoMode] #x", kNumberExpected, 1, "#x", {}},
  };
  for (const auto& c : cases) Check(c);
}

// New names go to the front of the list, so the last one in the text comes first; all are
// upper-cased.
TEST(ParseSections, ExeFileNamesListLastFirst) {
  // 79 characters is the longest name accepted; the table of option kinds has 80 refused as too
  // long.
  TextRun run("[ExeFile] first.exe\r\n[ExeFile] c:\\x\\second.exe\r\n[ExeFile] " + std::string(79, 'a'));
  EXPECT_EQ(run.reader().ParseError, kParseOk);
  std::vector<std::string> names;
  for (const auto& n : run.config.ExeFile) names.push_back(n.Str());
  EXPECT_EQ(names, (std::vector<std::string>{std::string(79, 'A'), "C:\\X\\SECOND.EXE", "FIRST.EXE"}));
}

TEST(ParseSections, VideoModeTextReplacesAnUnknownSectionsText) {
  // The video option takes its value as the problem text before it knows of any problem.
  TextRun run("[Foo] [VideoMode] 80x25");
  // The code survives because 80x25 is a good value and raises no problem of its own; code and
  // text now belong to different sections.
  EXPECT_EQ(run.reader().ParseError, kUnknownSection);
  EXPECT_EQ(run.reader().ErrorText.Str(), "80x25");
}

}  // namespace
}  // namespace quirn::cfgcomp
