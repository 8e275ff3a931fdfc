// Paths, drives, attributes, deleting and searching.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>

#include "platform/dos/dos_wildcard.hpp"
#include "tests/platform_dos/dos_fixture.hpp"

namespace quirn::dos {
namespace {

using DosNames = DosFixture;

// FullPath works on the text and the current directories; the files named need not exist. The
// result is in upper case, a trailing backslash is kept, and a path with a drive but no leading
// backslash starts from that drive's own directory.
TEST_F(DosNames, FullPathResolvesAgainstTheCurrentDirectories) {
  ASSERT_EQ(dos->ChangeDirectory("D:\\"), kOk);
  ASSERT_EQ(::mkdir(Host("ddrive/Deep").c_str(), 0777), 0);
  // "D:deep" is relative to D:'s directory and finds the host folder Deep. From D:\DEEP the row
  // "D:..\.." goes up once to the root, and the second ".." has no effect.
  ASSERT_EQ(dos->ChangeDirectory("D:deep"), kOk);
  const struct {
    const char* path;
    std::string full;
  } cases[] = {
      {"file.txt", cwd_dos + "\\FILE.TXT"},
      {"sub/./a.b", cwd_dos + "\\SUB\\A.B"},
      {"..\\x", cwd_dos.substr(0, cwd_dos.rfind('\\')) + "\\X"},
      {"c:\\one\\..\\..\\..\\two", "C:\\TWO"},  // ".." stops at the root
      {"\\", "C:\\"},
      {"C:\\Work\\", "C:\\WORK\\"},
      {"d:f.txt", "D:\\DEEP\\F.TXT"},
      {"D:..\\..", "D:\\"},
      {"N:\\x", "N:\\X"},
      {"", cwd_dos},
  };
  for (const auto& c : cases) {
    std::string full;
    // N: resolves although it is not ready, since no medium is touched. Q: is not configured and
    // fails below.
    EXPECT_EQ(dos->FullPath(c.path, full), kOk) << c.path;
    EXPECT_EQ(full, c.full) << c.path;
  }
  std::string full;
  EXPECT_EQ(dos->FullPath("Q:\\x", full), kPathNotFound);
}

// C: has no directory of its own in DosServices: it follows the host process, in both directions.
// ChangeDirectory moves the process, and a plain chdir shows up in the next CurrentDirectory.
TEST_F(DosNames, CurrentDirectoryOfCIsTheHosts) {
  ASSERT_EQ(::mkdir(Host("Sub").c_str(), 0777), 0);
  std::string dir;
  ASSERT_EQ(dos->CurrentDirectory(0, dir), kOk);
  // CurrentDirectory returns the path without drive and leading backslash, so they are put in
  // front for the comparison. Drive 0 means the current drive and 3 means C:.
  EXPECT_EQ("C:\\" + dir, cwd_dos);
  ASSERT_EQ(dos->ChangeDirectory("SUB"), kOk);
  char buf[PATH_MAX];
  EXPECT_EQ(std::string(::getcwd(buf, sizeof buf)), Host("Sub"));
  ASSERT_EQ(dos->CurrentDirectory(3, dir), kOk);
  EXPECT_EQ("C:\\" + dir, cwd_dos + "\\SUB");
  ASSERT_EQ(::chdir(".."), 0);
  ASSERT_EQ(dos->CurrentDirectory(0, dir), kOk);
  EXPECT_EQ("C:\\" + dir, cwd_dos) << "a host chdir is seen";
  EXPECT_EQ(dos->ChangeDirectory("nosuch"), kPathNotFound);
  Put("plain", "");
  EXPECT_EQ(dos->ChangeDirectory("plain"), kPathNotFound);
  // The ".." does not cancel a name unread: the part before it must be an existing folder, so a
  // missing name and a plain file are both refused, while "sub\.." works.
  EXPECT_EQ(dos->ChangeDirectory("nosuch\\.."), kPathNotFound);
  EXPECT_EQ(dos->ChangeDirectory("plain\\.."), kPathNotFound);
  EXPECT_EQ(dos->ChangeDirectory("sub\\.."), kOk);
}

// Two numberings meet here. CurrentDirectory counts from 1 with 0 for the current drive, so D: is
// 4; SetCurrentDrive and CurrentDrive count from 0, so D: is 3.
TEST_F(DosNames, OtherDrivesKeepTheirOwnDirectory) {
  ASSERT_EQ(::mkdir(Host("ddrive/Docs").c_str(), 0777), 0);
  Put("ddrive/Docs/Note.txt", "note");
  // The root is reported as an empty string; starting from "?" shows that it is stored and not
  // just left alone.
  std::string dir = "?";
  ASSERT_EQ(dos->CurrentDirectory(4, dir), kOk);
  EXPECT_EQ(dir, "");
  ASSERT_EQ(dos->ChangeDirectory("d:\\docs"), kOk);
  ASSERT_EQ(dos->CurrentDirectory(4, dir), kOk);
  EXPECT_EQ(dir, "DOCS");
  EXPECT_EQ(dos->CurrentDrive(), 2) << "changing D:'s directory does not select D:";
  EXPECT_EQ(Content("D:NOTE.TXT"), "note");

  ASSERT_EQ(dos->SetCurrentDrive(3), kOk);
  EXPECT_EQ(dos->CurrentDrive(), 3);
  EXPECT_EQ(Content("note.txt"), "note");
  // The second ".." stops at the root of D:. If it went on, it would leave the folder the drive
  // stands for and reach the one above it on the host.
  EXPECT_EQ(Content("\\docs\\..\\..\\docs\\note.txt"), "note");
  ASSERT_EQ(dos->ChangeDirectory(".."), kOk);
  ASSERT_EQ(dos->CurrentDirectory(0, dir), kOk);
  EXPECT_EQ(dir, "");
  ASSERT_EQ(dos->ChangeDirectory(".."), kOk) << ".. at the root stays there";
}

// An unknown drive gives a different code depending on the call: functions that take a drive or
// change directory report kInvalidDrive, those that take a file path report kPathNotFound. Q: is
// 16 counted from 0 and 17 counted from 1, and N: is 13.
TEST_F(DosNames, MissingAndNotReadyDrives) {
  EXPECT_TRUE(dos->DriveExists(2));
  EXPECT_TRUE(dos->DriveExists(13));
  EXPECT_FALSE(dos->DriveExists(16));
  std::string dir;
  EXPECT_EQ(dos->SetCurrentDrive(16), kInvalidDrive);
  EXPECT_EQ(dos->CurrentDirectory(17, dir), kInvalidDrive);
  EXPECT_EQ(dos->ChangeDirectory("Q:\\"), kInvalidDrive);
  EXPECT_EQ(dos->ChangeDirectory("N:\\"), kDriveNotReady);
  uint8_t attr = 0;
  EXPECT_EQ(dos->GetAttributes("Q:\\X", attr), kPathNotFound);
  EXPECT_EQ(dos->GetAttributes("N:\\X", attr), kDriveNotReady);
  EXPECT_EQ(dos->Delete("N:\\X"), kDriveNotReady);
  FindData data;
  EXPECT_EQ(dos->FindFirst("Q:\\*.*", 0, data), kPathNotFound);
  EXPECT_EQ(dos->FindFirst("N:\\*.*", 0, data), kDriveNotReady);
  EXPECT_EQ(dos->SetCurrentDrive(13), kOk) << "a drive without medium can be selected";
}

// Attributes are derived from the host: a leading dot gives hidden, missing write permission gives
// read-only, and files carry archive while directories do not.
TEST_F(DosNames, AttributesAndDelete) {
  Put("file.txt", "x");
  Put("locked.txt", "x");
  Put(".hidden", "x");
  ASSERT_EQ(::chmod(Host("locked.txt").c_str(), 0444), 0);
  ASSERT_EQ(::mkdir(Host("dir").c_str(), 0777), 0);
  const struct {
    const char* path;
    uint16_t err;
    uint8_t attr;
  } cases[] = {
      {"FILE.TXT", kOk, kAttrArchive},
      {"locked.txt", kOk, kAttrArchive | kAttrReadOnly},
      {".HIDDEN", kOk, kAttrArchive | kAttrHidden},
      {"Dir", kOk, kAttrDirectory},
      {"D:\\", kOk, kAttrDirectory},
      {"missing", kFileNotFound, 0},
      {"nodir\\x", kPathNotFound, 0},
  };
  for (const auto& c : cases) {
    uint8_t attr = 0xFF;
    EXPECT_EQ(dos->GetAttributes(c.path, attr), c.err) << c.path;
    // The attribute is compared just for successful calls, so nothing is promised about its value
    // after an error.
    if (c.err == kOk) {
      EXPECT_EQ(attr, c.attr) << c.path;
    }
  }
  EXPECT_EQ(dos->Delete("DIR"), kAccessDenied);
  // The host would allow this, since unlinking needs write permission on the folder and not on the
  // file. The refusal therefore has to come from the read-only attribute.
  EXPECT_EQ(dos->Delete("LOCKED.TXT"), kAccessDenied);
  EXPECT_EQ(dos->Delete("missing"), kFileNotFound);
  EXPECT_EQ(dos->Delete("nodir\\x"), kPathNotFound);
  EXPECT_EQ(dos->Delete("File.Txt"), kOk);
  EXPECT_FALSE(test::FileExists(Host("file.txt")));
  EXPECT_TRUE(test::FileExists(Host("dir")));
}

// C: stands for the host's root, so each absolute host path has a name there, but a path inside
// the folder of D: is named from D:.
TEST_F(DosNames, DosNameOfHostTakesTheDeepestDrive) {
  EXPECT_EQ(dos->DosNameOfHost("/usr/bin/tool"), "C:\\USR\\BIN\\TOOL");
  EXPECT_EQ(dos->DosNameOfHost(Host("ddrive/Sub/x.txt")), "D:\\SUB\\X.TXT");
  EXPECT_EQ(dos->DosNameOfHost(Host("ddrive")), "D:\\");
  // The folder of a drive must match up to a path separator. "ddrive2" begins with the same
  // letters as "ddrive" and still belongs to C:.
  EXPECT_EQ(dos->DosNameOfHost(Host("ddrive2/x")), cwd_dos + "\\DDRIVE2\\X");
  std::string host;
  // HostPath fills in the host name even when it returns kFileNotFound. The missing last part
  // keeps the spelling it was given, which is why NEW.TXT is expected in upper case.
  ASSERT_EQ(dos->HostPath("D:\\NEW.TXT", host), kFileNotFound);
  EXPECT_EQ(host, Host("ddrive/NEW.TXT"));
}

TEST_F(DosNames, SameFileSeesThroughSpellings) {
  ASSERT_EQ(::mkdir(Host("Sub").c_str(), 0777), 0);
  Put("Sub/a.txt", "a");
  Put("b.txt", "b");
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {"sub\\a.txt", "SUB\\A.TXT", true},
      {"sub\\a.txt", cwd_dos + "\\ddrive\\..\\SUB\\a.TXT", true},
      {"sub\\a.txt", "b.txt", false},
      {"new.txt", "NEW.TXT", true},  // neither exists: the full paths decide
      {"new.txt", "sub\\new.txt", false},
  };
  for (const auto& c : cases) {
    // Starting from the opposite answer makes the row fail if SameFile returns kOk without storing
    // a result.
    bool same = !c.same;
    EXPECT_EQ(dos->SameFile(c.a, c.b, same), kOk) << c.a << " " << c.b;
    EXPECT_EQ(same, c.same) << c.a << " " << c.b;
  }
}

// Name and extension are compared as separate fields, split at the last dot: "read.me.txt" has the
// extension "txt". A pattern without a dot asks for an empty extension, so "*" refuses "a.b". A
// "?" accepts a missing character at the end of a field, so "A?" takes "A"; in "A?C" it uses up
// the C of "AC", and the pattern's own C finds nothing.
TEST(DosWildcard, MatchesNameAndExtensionFields) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "readme.txt", true}, {"*.*", "noext", true},     {"*", "noext", true},
      {"*", "a.b", false},         {"*.", "noext", true},      {"*.TXT", "read.me.txt", true},
      {"A?.TXT", "A.TXT", true},   {"A?.TXT", "ab.txt", true}, {"A?.TXT", "ABC.TXT", false},
      {"A?C", "AC", false},        {"*B.TXT", "x.txt", true},  // DOS ignores what follows "*"
      {"README", "readme", true},  {"README", "readme.", true}, {"*.*", "..", true},
      {"*.TXT", ".", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// A folder with a known set of entries for the search tests. The base SetUp must run first,
// because Put and Host need cwd; it also makes ddrive, which is why DDRIVE turns up in the
// results.
struct DosFind : DosFixture {
  void SetUp() override {
    DosFixture::SetUp();
    Put("b.txt", "12345");
    Put("A.DAT", "");
    Put("noext", "");
    Put(".hidden", "");
    ASSERT_EQ(::mkdir(Host("Sub").c_str(), 0777), 0);
  }
  // The names found, joined with blanks, or "error N".
  std::string Find(const std::string& pattern, uint8_t mask) {
    // FindData carries the search from one call to the next as well as the entry found, so the
    // same object goes into FindFirst and every FindNext.
    FindData data;
    uint16_t err = dos->FindFirst(pattern, mask, data);
    if (err) return "error " + std::to_string(err);
    std::string names;
    while (err == kOk) {
      names += (names.empty() ? "" : " ") + data.name;
      err = dos->FindNext(data);
    }
    // kNoMoreFiles is the normal end of a search that found something. Any other code is added to
    // the names, so a search that breaks off cannot pass for a complete one.
    return err == kNoMoreFiles ? names : names + " error " + std::to_string(err);
  }
};

// The mask adds entries to the ordinary files and does not filter them out, except that the volume
// bit alone finds nothing here. Names come back in upper case and in byte order, with "." and ".."
// ahead of ".HIDDEN". A missing folder is error 3, a pattern without a match error 18.
TEST_F(DosFind, MasksAndPatternsSelectEntries) {
  const struct {
    const char* pattern;
    uint8_t mask;
    const char* found;
  } cases[] = {
      {"*.*", 0, "A.DAT B.TXT NOEXT"},  // directories need 10h
      {"*.*", kAttrDirectory, ". .. A.DAT B.TXT DDRIVE NOEXT SUB"},
      {"*.*", kAttrHidden, ".HIDDEN A.DAT B.TXT NOEXT"},
      {"*.*", kAttrHidden | kAttrDirectory | kAttrSystem, ". .. .HIDDEN A.DAT B.TXT DDRIVE NOEXT SUB"},
      {"*.txt", kAttrDirectory, "B.TXT"},
      {"?.*", 0, "A.DAT B.TXT"},
      {"*", 0, "NOEXT"},
      {"B.TXT", 0, "B.TXT"},
      {"sub", 0, "error 18"},
      {"sub", kAttrDirectory, "SUB"},
      {"*.*", kAttrVolume, "error 18"},
      {"*.xyz", 0xFF, "error 18"},
      {"nodir\\*.*", 0, "error 3"},
      {"SUB\\*.*", kAttrDirectory, ". .."},
      {"D:\\*.*", kAttrDirectory, "error 18"},  // no "." entries at a root
  };
  // The mask is turned into an int because a uint8_t would be printed as a character.
  for (const auto& c : cases) EXPECT_EQ(Find(c.pattern, c.mask), c.found) << c.pattern << " " << int(c.mask);
}

TEST_F(DosFind, EntriesCarryAttributesSizeAndDate) {
  std::tm when{};
  when.tm_year = 2001 - 1900;
  when.tm_mon = 1;
  when.tm_mday = 3;
  when.tm_hour = 4;
  when.tm_min = 5;
  when.tm_sec = 6;
  // With -1, mktime works out daylight saving time itself, so the stamp is 04:05:06 local time in
  // whatever zone the test runs.
  when.tm_isdst = -1;
  const struct timeval stamp[2] = {{std::mktime(&when), 0}, {std::mktime(&when), 0}};
  ASSERT_EQ(::utimes(Host("b.txt").c_str(), stamp), 0);
  FindData data;
  ASSERT_EQ(dos->FindFirst("B.*", 0, data), kOk);
  EXPECT_EQ(data.name, "B.TXT");
  EXPECT_EQ(data.size, 5u);
  EXPECT_EQ(data.attr, kAttrArchive);
  // The year counts from 1980, so 2001 is 21, and tm_mon 1 is month 2. The time on the next line
  // holds seconds in steps of two, so 6 seconds become 3.
  EXPECT_EQ(data.date, (21 << 9) | (2 << 5) | 3);
  EXPECT_EQ(data.time, (4 << 11) | (5 << 5) | 3);
  ASSERT_EQ(dos->FindFirst("SUB", kAttrDirectory, data), kOk);
  EXPECT_EQ(data.attr, kAttrDirectory);
  EXPECT_EQ(data.size, 0u);
}

}  // namespace
}  // namespace quirn::dos
