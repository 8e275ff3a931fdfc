// The built program run on synthetic viewer executables: console output and patched files.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "quirncfg_run.hpp"
#include "tests/support/started_process.hpp"
#include "viewer_exe.hpp"

namespace quirn::cfgcomp::test {
namespace {

using namespace std::string_literals;

// Carriage return and line feed stand in either order in these messages, and \x07 rings the bell.
// The tests compare output byte for byte, so the odd order must stay as it is.
const std::string kNoText = "\x07\n\r  WARNING: No CFG-Textfile found! (will use default configuration)\r\n";
const std::string kWriting = "=>Writing configuration to:\r\n";
const std::string kDone = "Done.\r\n";
// Ends a run that found no executable it could take. It comes in place of kDone, and the exit code
// is still 0.
const std::string kNothingConfigured = "*ERROR: No configurable executable found!\x07\r\n";
const std::string kNotViewer = "Failed!\r\n  ERROR: Not an EXE / no (valid) overlay-information found!\x07\r\n";

// The file as the compiler leaves it: `record` at the block, the table area replaced (for QOVR)
// and TableSize set.
std::string Patched(const ViewerExe& exe, std::string record, const std::string& char_part = "\0\0"s,
                    const std::string& attr_part = "\0\0"s) {
  // Starts from the file as built, so bytes outside the record, the table area and the TableSize
  // word must come through unchanged.
  std::string f = exe.Build();
  uint16_t table_size = 0;
  if (exe.magic == "QOVR") {
    // The record's last two bytes, 383 and 384, hold the size of the character part, which tells
    // where the attribute part begins. With no tables each part is only its two-byte end mark, so
    // 2 is stored here and TableSize becomes 4.
    Put16(record, 383, static_cast<uint16_t>(char_part.size()));
    // Cutting at table_start drops the old tables, however long they were, before the new ones are
    // appended.
    f = f.substr(0, exe.table_start) + char_part + attr_part;
    table_size = static_cast<uint16_t>(char_part.size() + attr_part.size());
  }
  // The replacement has to be as long as the 385 bytes it removes. A shorter or longer record
  // would shift everything behind it.
  f.replace(exe.record_pos, 385, record);
  // For QOVS table_size is still 0 here, so the word is cleared and the two table parts are
  // ignored.
  Put16(f, exe.image_end + 14, table_size);
  return f;
}

// Patched and the host executable test put the record over exactly 385 bytes, so their expected
// files hold only while this length does.
TEST(QuirnCfgEndToEnd, DefaultRecordHas385Bytes) { EXPECT_EQ(DefaultRecord().size(), 385u); }

TEST(QuirnCfgEndToEnd, NoTextWritesTheDefaultsIntoTheOwnDirectorysExecutable) {
  ProgramFolder p;
  const ViewerExe exe;
  p.Write("QUIRN.EXE", exe.Build());
  const auto r = p.Run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, Banner() + p.parsing() + kNoText + kWriting + "   " + p.dos_dir() + "QUIRN.EXE ... Ok.\r\n" + kDone);
  EXPECT_EQ(p.Read("QUIRN.EXE"), Patched(exe, DefaultRecord()));
}

TEST(QuirnCfgEndToEnd, TablesAndDefaultTableIndices) {
  ProgramFolder p;
  const ViewerExe exe;
  p.Write("QUIRN.EXE", exe.Build());
  p.Write("QUIRN.CFG",
          "; tables\r\n[ChrTab] \"Greek\" a (xyz), b (u).\r\n"
          "[AttrTab] \"Marks\" (** $1F H), (_ 14).\r\n"
          "[DefChrTab] greek\r\n[DefAttrTab] MARKS\r\n");
  const auto r = p.Run();
  EXPECT_EQ(r.out, Banner() + p.parsing() + "Ok.\r\n" + kWriting + "   " + p.dos_dir() + "QUIRN.EXE ... Ok.\r\n" + kDone);
  std::string record = DefaultRecord();
  // Both default tables are the first of their kind, index 0. The text names them as "greek" and
  // "MARKS", so the match with "Greek" and "Marks" ignores case.
  Put16(record, 123, 0);
  Put16(record, 125, 0);
  // A character table opens with the length of what follows it: 6 bytes of name, 5 for a, 3 for b
  // and 2 of end mark make 16, or \x10. The last two zeros end the list of tables, so the whole
  // part has 20 bytes.
  const std::string char_part = "\x10\x00\x05Greek" "a\x03xyz" "b\x01u" "\x00\x00" "\x00\x00"s;
  // An attribute table has no end mark of its own: 6 bytes of name and two entries of 4 make 14,
  // or \x0E. A single mark is stored twice, so (_ 14) begins with "__" and ends with 14 as \x0E.
  const std::string attr_part = "\x0E\x00\x05Marks" "**\x19\x1F" "__\x81\x0E" "\x00\x00"s;
  EXPECT_EQ(p.Read("QUIRN.EXE"), Patched(exe, record, char_part, attr_part));
}

TEST(QuirnCfgEndToEnd, TableStoppedByAProblemIsWrittenWithoutItsLastMark) {
  ProgramFolder p;
  const ViewerExe exe;
  p.Write("QUIRN.EXE", exe.Build());
  p.Write("QUIRN.CFG", "[AttrTab] \"M\" (a 1), (b 2), c\r\n[ChrTab] \"C\" x (y).");
  const auto r = p.Run();
  EXPECT_EQ(r.out, Banner() + p.parsing() + "\x07\n\r  -Problem in line 2! WARNING: \xAF'('\xAE expected!\r\n" +
                       kWriting + "   " + p.dos_dir() + "QUIRN.EXE ... Ok.\r\n" + kDone);
  // The length \x0A counts 2 bytes of name and two entries of 4. Nothing of the unfinished c is in
  // it.
  EXPECT_EQ(p.Read("QUIRN.EXE"), Patched(exe, DefaultRecord(), "\0\0"s, "\x0A\x00\x01M" "aa\x01\x01" "bb\x01\x02" "\x00\x00"s));
}

TEST(QuirnCfgEndToEnd, QovsKeepsItsLengthAndGetsTableSizeZero) {
  ProgramFolder p;
  ViewerExe exe;
  exe.magic = "QOVS";
  exe.table_start_field = 0xFFFFFFFF;  // not read for this kind
  p.Write("QUIRN.EXE", exe.Build());
  // The text defines a table, yet a file of this kind has no room for one: the expected file holds
  // the default record and no trace of G.
  p.Write("QUIRN.CFG", "[ChrTab] \"G\" a (b).");
  p.Run();
  const std::string after = p.Read("QUIRN.EXE");
  EXPECT_EQ(after.size(), exe.Build().size());
  EXPECT_EQ(after, Patched(exe, DefaultRecord()));
}

TEST(QuirnCfgEndToEnd, ConfiguredTwiceGivesTheSameBytesAndFewerTablesAShorterFile) {
  ProgramFolder p;
  const ViewerExe exe;
  p.Write("QUIRN.EXE", exe.Build());
  p.Write("QUIRN.CFG", "[ChrTab] \"G\" a (bcd), e (f).\r\n[ScanLines] 50");
  std::string record = DefaultRecord();
  // The word at offset 54 of the record holds ScanLines.
  Put16(record, 54, 50);
  // The literal is split after \x03 and \x01 because b, c, d and f are hex digits and would be
  // read as part of the escape. The length \x0C is 2 bytes of name, 5 for a, 3 for e and 2 of end
  // mark.
  const std::string with_table =
      Patched(exe, record, "\x0C\x00\x01G" "a\x03" "bcd" "e\x01" "f" "\x00\x00" "\x00\x00"s);
  p.Run();
  EXPECT_EQ(p.Read("QUIRN.EXE"), with_table);
  // The second run must replace the tables of the first, not append to them.
  p.Run();
  EXPECT_EQ(p.Read("QUIRN.EXE"), with_table);
  p.Write("QUIRN.CFG", "[ScanLines] 50");
  p.Run();
  EXPECT_EQ(p.Read("QUIRN.EXE"), Patched(exe, record));
  // What remains behind table_start is the two empty lists, 2 bytes each.
  EXPECT_EQ(p.Read("QUIRN.EXE").size(), exe.table_start + 4u);
}

TEST(QuirnCfgEndToEnd, OfTwoBlocksTheOneNearerTheWindowStartIsWritten) {
  ProgramFolder p;
  const ViewerExe exe;
  std::string file = exe.Build();
  // The second mark stands 20 bytes behind the end of the first record, so writing the first
  // cannot touch it.
  const size_t second = exe.record_pos + 385 + 20;
  file.replace(second, 5, "*QCF6");
  p.Write("QUIRN.EXE", file);
  p.Run();
  std::string expected = Patched(exe, DefaultRecord());
  // Patched builds its file afresh, without the second mark, so the mark is put back into the
  // expected bytes.
  expected.replace(second, 5, "*QCF6");
  EXPECT_EQ(p.Read("QUIRN.EXE"), expected);
}

TEST(QuirnCfgEndToEnd, BlockFartherThanTheWindowMakesTheFileInvalid) {
  ProgramFolder p;
  ViewerExe exe;
  // The file now has at least 70000 bytes, so the search starts at 4480 or later, behind the
  // block. The overlay information itself is accepted, which is why the message differs from
  // kNotViewer.
  exe.table_start = 70000;
  p.Write("QUIRN.EXE", exe.Build());
  const auto r = p.Run();
  EXPECT_EQ(r.out, Banner() + p.parsing() + kNoText + kWriting + "   " + p.dos_dir() + "QUIRN.EXE ...\n\r  ERROR: " +
                       p.dos_dir() + "QUIRN.EXE is invalid!\x07\r\n" + kNothingConfigured);
  EXPECT_EQ(p.Read("QUIRN.EXE"), exe.Build());
}

// The search reads the 65519 bytes that begin 65520 bytes before the end of the file.
TEST(QuirnCfgEndToEnd, BlockAtTheStartOfTheSearchWindow) {
  ProgramFolder p;
  // The block starts at 1200. With 66720 bytes the window starts at 66720 - 65520 = 1200, right on
  // the mark; one byte more moves it to 1201 and the mark's first character is missed.
  for (const uint32_t file_size : {1200u + 65520u, 1200u + 65521u}) {
    ViewerExe exe;
    // Old tables fill the file up to exactly file_size.
    exe.old_tables = std::string(file_size - exe.table_start, 'T');
    p.Write("QUIRN.EXE", exe.Build());
    const auto r = p.Run();
    const bool found = file_size == 1200u + 65520u;
    EXPECT_EQ(r.out.substr(r.out.rfind(" ...")), found ? " ... Ok.\r\n" + kDone
                                                          : " ...\n\r  ERROR: " + p.dos_dir() +
                                                                "QUIRN.EXE is invalid!\x07\r\n" + kNothingConfigured)
        << file_size;
    EXPECT_EQ(p.Read("QUIRN.EXE"), found ? Patched(exe, DefaultRecord()) : exe.Build()) << file_size;
  }
}

TEST(QuirnCfgEndToEnd, MissingAndInvalidExecutables) {
  ProgramFolder p;
  // The output lists these names last one first, and the name from the command line after them. A
  // file that is not found is shown without a directory.
  p.Write("QUIRN.CFG", "[ExeFile] nothere.exe\r\n[ExeFile] bad.exe\r\n");
  p.Write("BAD.EXE", "MZ but not a viewer at all");
  // The length 6 is given because the literal holds zero bytes. This header declares one full page
  // of 512 bytes, so the file of 606 has 94 bytes behind its image, but no overlay information
  // among them.
  p.Write("other.exe", std::string("ZM\x00\x00\x01\x00", 6) + std::string(600, 'x'));
  const auto r = p.Run({"other.exe"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, Banner() + p.parsing() + "Ok.\r\n" + kWriting + "   " + p.dos_dir() + "BAD.EXE ..." + kNotViewer +
                       "   NOTHERE.EXE ...Failed!\r\n    !!ERROR: File not found !!\x07\r\n" + "   " + p.dos_dir() +
                       "OTHER.EXE ..." + kNotViewer + kNothingConfigured);
}

TEST(QuirnCfgEndToEnd, ReadOnlyExecutableGivesTheIoResult) {
  ProgramFolder p;
  const ViewerExe exe;
  p.Write("QUIRN.EXE", exe.Build());
  ::chmod(p.path("QUIRN.EXE").c_str(), 0444);
  const auto r = p.Run();
  // A failed write still ends with kDone: the executable was recognised, so the run does not count
  // as having found none.
  EXPECT_EQ(r.out, Banner() + p.parsing() + kNoText + kWriting + "   " + p.dos_dir() +
                       "QUIRN.EXE ... Failed!\r\n  ERROR: Couldn't write cfg correctly! (IOResult: 5) !EXE may be "
                       "corrupted!\x07\r\n" + kDone);
  EXPECT_EQ(p.Read("QUIRN.EXE"), exe.Build());
}

// The patch goes into a copy that takes the executable's place only when complete: a disk that
// fills or a write that fails leaves the executable byte for byte as it was, with its mode.
TEST(QuirnCfgEndToEnd, AFailedWriteLeavesTheExecutableAsItWas) {
  ProgramFolder p;
  const ViewerExe exe;
  // The limits stop the write at different stages: at once, within the copy, and 2 bytes past the
  // size of the original. The last gives result 1 instead of 101, so the codes are checked case by
  // case.
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    int io_result;
  } cases[] = {
      {"disk full at the start", {{"QUIRN_DISK_FULL_AFTER", "0"}}, 101},
      {"disk full in the copy", {{"QUIRN_DISK_FULL_AFTER", "1500"}}, 101},
      {"disk full in the tables", {{"QUIRN_DISK_FULL_AFTER", std::to_string(exe.Build().size() + 2)}}, 1},
      {"writes fail", {{"QUIRN_FAIL_WRITE", "QUIRN.EXE"}}, 29},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh file, so damage in one case cannot show up in the next.
    p.Write("QUIRN.EXE", exe.Build());
    ::chmod(p.path("QUIRN.EXE").c_str(), 0751);
    const auto r = p.Run({}, "", c.env);
    EXPECT_EQ(r.out, Banner() + p.parsing() + kNoText + kWriting + "   " + p.dos_dir() +
                         "QUIRN.EXE ... Failed!\r\n  ERROR: Couldn't write cfg correctly! (IOResult: " +
                         std::to_string(c.io_result) + ") !EXE may be corrupted!\x07\r\n" + kDone);
    EXPECT_EQ(p.Read("QUIRN.EXE"), exe.Build());
    struct stat st {};
    ASSERT_EQ(::stat(p.path("QUIRN.EXE").c_str(), &st), 0);
    // A newly created file would not get 0751 under the usual umask, so this mode shows whether
    // the original's was kept.
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    // A copy given up halfway must not stay behind in the folder.
    EXPECT_FALSE(quirn::test::HoldsHiddenFile(p.dir.path()));
  }
  // Configured in the end, it keeps its mode.
  const auto r = p.Run();
  EXPECT_EQ(p.Read("QUIRN.EXE"), Patched(exe, DefaultRecord()));
  struct stat st {};
  ASSERT_EQ(::stat(p.path("QUIRN.EXE").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
}

// SIGINT, SIGTERM or SIGHUP in the middle of the patch: the executable comes through byte for byte.
TEST(QuirnCfgEndToEnd, AnEndingSignalWhileWritingLeavesTheExecutableAsItWas) {
  ProgramFolder p;
  ViewerExe exe;
  // Some 30 MB in front of the record make the write last long enough for a signal to arrive in
  // the middle. The tables start 1000 bytes further on, which leaves room for the record and keeps
  // it within the search window.
  exe.record_pos = 30000000;
  exe.table_start = exe.record_pos + 1000;
  const std::string original = exe.Build();
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(::strsignal(sig));
    const auto prepare = [&] { p.Write("QUIRN.EXE", original); };
    EXPECT_EQ(quirn::test::SignalMidWrite(p.dir.path(), {p.program()}, sig, prepare, {{"PATH", "/nonexistent"}}),
              128 + sig);
    // Compared with EXPECT_TRUE because EXPECT_EQ would print both files of 30 MB on a failure.
    EXPECT_TRUE(p.Read("QUIRN.EXE") == original);
    EXPECT_FALSE(quirn::test::HoldsHiddenFile(p.dir.path()));
  }
}

// A name is held in 255 characters: a longer one is refused before anything is written, rather
// than cut to the name of another file.
TEST(QuirnCfgEndToEnd, NamesLongerThan255CharactersAreRefused) {
  ProgramFolder p;
  const ViewerExe exe;
  p.Write("QUIRN.EXE", exe.Build());
  // 256 is the first length that is refused.
  for (const size_t length : {256u, 300u}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'v') + ".exe";
    // This file bears the name cut to 255 characters, so a program that shortened the name would
    // patch it.
    p.Write(name.substr(0, 255), exe.Build());
    const auto r = p.Run({name});
    EXPECT_EQ(r.exit_code, 1);
    // The refusal follows the banner directly: not even the configuration text has been looked at.
    EXPECT_EQ(r.out, Banner() + "*ERROR: Executable name longer than 255 characters!\x07\r\n");
    EXPECT_EQ(p.Read(name.substr(0, 255)), exe.Build());
    EXPECT_EQ(p.Read("QUIRN.EXE"), exe.Build());
  }
  // Short itself, but longer than 255 characters as a full path.
  const std::string deep = std::string(250, 'f');
  // The folder's 250 characters and the 9 of "/view.exe" already make 259, whatever path stands
  // before them.
  std::filesystem::create_directory(p.path(deep));
  p.Write(deep + "/view.exe", exe.Build());
  const auto r = p.Run({"view.exe"}, p.path(deep));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(p.Read(deep + "/view.exe"), exe.Build());
}

TEST(QuirnCfgEndToEnd, TextWithoutSectionsAbortsWithNothingWritten) {
  ProgramFolder p;
  const ViewerExe exe;
  p.Write("QUIRN.EXE", exe.Build());
  // The line reported is the last one read: 0 for an empty text, 3 for a comment, a blank line and
  // free text. Unlike a missing text, one without sections does not lead to the defaults.
  for (const auto& [text, line] : {std::pair<std::string, int>{"", 0}, {"; only\r\n\r\nfree text\r\n", 3}}) {
    p.Write("QUIRN.CFG", text);
    const auto r = p.Run();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, Banner() + p.parsing() + "\x07\n\r  -Failed in line " + std::to_string(line) +
                         "! (ERROR: No Section (\"[xxx]\") found)\n\rAborted!\r\n");
    EXPECT_EQ(p.Read("QUIRN.EXE"), exe.Build());
  }
}

TEST(QuirnCfgEndToEnd, NamesFoundAlongPathAndTheOwnExecutableSkippedFromTheList) {
  ProgramFolder p;
  const ViewerExe exe;
  std::filesystem::create_directory(p.path("bin"));
  std::filesystem::create_directory(p.path("work"));
  p.Write("bin/view2.exe", exe.Build());
  p.Write("QUIRN.EXE", exe.Build());
  p.Write("QUIRN.CFG", "[ExeFile] " + p.dos_dir() + "quirn.exe\r\n[ExeFile] VIEW2.EXE\r\n");
  // The first entry of PATH does not exist and the search must go on to the next. VIEW2.EXE is
  // found although the file's name is in lower case.
  const auto r = p.Run({}, p.path("work"), {{"PATH", "/nonexistent:" + p.path("bin")}});
  // QUIRN.EXE stands first in the text but appears once, at the end, as the program's own
  // executable. Handled in the list too, it would be written twice.
  EXPECT_EQ(r.out, Banner() + p.parsing() + "Ok.\r\n" + kWriting + "   " + DosForm(p.path("bin")) +
                       "\\VIEW2.EXE ... Ok.\r\n" + "   " + p.dos_dir() + "QUIRN.EXE ... Ok.\r\n" + kDone);
  EXPECT_EQ(p.Read("bin/view2.exe"), Patched(exe, DefaultRecord()));
}

TEST(QuirnCfgEndToEnd, CommandLineNameIsExpandedAndTheTextTakenFromTheOwnDirectoryOnly) {
  ProgramFolder p;
  const ViewerExe exe;
  std::filesystem::create_directory(p.path("work"));
  p.Write("work/mine.exe", exe.Build());
  p.Write("work/QUIRN.CFG", "[Nope]");  // the text is never taken from the current directory
  const struct {
    std::string arg;
    std::string line;
  } cases[] = {
      {"..\\work\\.\\mine.exe", "   " + DosForm(p.path("work")) + "\\MINE.EXE ... Ok.\r\n" + kDone},
      // On a drive that does not exist the name is still shown expanded.
      {"q:gone.exe", "   Q:\\GONE.EXE ...Failed!\r\n    !!ERROR: File not found !!\x07\r\n" + kNothingConfigured},
  };
  for (const auto& c : cases) {
    // Only the first argument counts, and ignored.exe leaves no line in the output. kNoText in the
    // expected text shows that work/QUIRN.CFG was not read.
    const auto r = p.Run({c.arg, "ignored.exe"}, p.path("work"));
    EXPECT_EQ(r.out, Banner() + p.parsing() + kNoText + kWriting + c.line) << c.arg;
  }
}

// A host executable carries the overlay information behind its ELF image.
TEST(QuirnCfgEndToEnd, HostExecutableWithTheBlockBehindItsImage) {
  ProgramFolder p;
  // The program itself serves as the ELF image, so the overlay information begins where its file
  // ends.
  const std::string elf = quirn::test::ReadFile(p.program());
  std::string tail = "QOVS" + std::string(12, '\x01') + std::string(100, 'z') + "*QCF6" + std::string(380, '\xEE');
  p.Write("VIEWER", elf + tail);
  const auto r = p.Run({"viewer"});
  EXPECT_EQ(r.out.substr(r.out.find(kWriting)), kWriting + "   " + p.dos_dir() + "VIEWER ... Ok.\r\n" + kDone);
  // The record lies behind 4 bytes of magic, 12 of fields and 100 of filler, at 116 in the tail.
  // TableSize is the word at 14, as in the DOS files.
  tail.replace(116, 385, DefaultRecord());
  tail.replace(14, 2, Le16(0));
  EXPECT_EQ(p.Read("VIEWER"), elf + tail);
}

// Overlay information whose table area would take the image, the block or the record with it
// is refused before anything is written.
TEST(QuirnCfgEndToEnd, TableStartThatWouldCutIntoTheFileIsRefused) {
  ProgramFolder p;
  const ViewerExe exe;
  for (const uint32_t table_start : {500u, exe.image_end + 8, exe.record_pos + 100, 4000u}) {
    std::string file = exe.Build();
    // Only the field is changed after the build. Setting exe.table_start would move the layout
    // along with it, and the field would no longer point into the image, the overlay information
    // or the record.
    Put32(file, exe.image_end + 10, table_start);
    p.Write("QUIRN.EXE", file);
    const auto r = p.Run();
    EXPECT_EQ(r.out, Banner() + p.parsing() + kNoText + kWriting + "   " + p.dos_dir() + "QUIRN.EXE ..." + kNotViewer +
                         kNothingConfigured)
        << table_start;
    EXPECT_EQ(p.Read("QUIRN.EXE"), file) << table_start;
  }
}

// A configuration block that overlaps the overlay information, from either side, would be
// written over by the table size and would overwrite the block: refused, nothing written.
TEST(QuirnCfgEndToEnd, ConfigurationBlockOverlappingTheOverlayInformationIsRefused) {
  ProgramFolder p;
  for (const char* magic : {"QOVS", "QOVR"}) {
    // With the overlay information at 1000, a record at 616 ends on its first byte, one at 749
    // covers it whole, and one at 1015 begins on the last byte of TableSize.
    for (const uint32_t record_pos : {1000u - 384, 1000u - 251, 1000u + 15}) {
      ViewerExe exe;
      exe.magic = magic;
      exe.record_pos = record_pos;
      std::string file = exe.Build();
      // The record can lie over the magic, so it is written again. Without it the file would be
      // refused for having no overlay information, and the overlap would go untested.
      file.replace(exe.image_end, 4, magic);
      p.Write("QUIRN.EXE", file);
      const auto r = p.Run();
      EXPECT_EQ(r.out, Banner() + p.parsing() + kNoText + kWriting + "   " + p.dos_dir() + "QUIRN.EXE ..." +
                           kNotViewer + kNothingConfigured)
          << magic << ' ' << record_pos;
      EXPECT_EQ(p.Read("QUIRN.EXE"), file) << magic << ' ' << record_pos;
    }
  }
}

TEST(QuirnCfgEndToEnd, TooLittleMemoryForTheSearch) {
  ProgramFolder p;
  const ViewerExe exe;
  p.Write("QUIRN.EXE", exe.Build());
  // A heap of 16000 bytes is far smaller than the 65519 bytes the search reads. The file is then
  // left alone and counts as not configured.
  const auto r = p.Run({}, "", {{"QUIRN_HEAP_SIZE", "16000"}});
  EXPECT_EQ(r.out, Banner() + p.parsing() + kNoText + kWriting + "   " + p.dos_dir() +
                       "QUIRN.EXE ...\n\r  ERROR: Not enough memory!\x07\r\n" + kNothingConfigured);
  EXPECT_EQ(p.Read("QUIRN.EXE"), exe.Build());
}

}  // namespace
}  // namespace quirn::cfgcomp::test
