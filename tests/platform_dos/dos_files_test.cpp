// Opening, creating and handle I/O.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <iterator>
#include <set>

#include "tests/platform_dos/dos_fixture.hpp"
#include "tests/support/started_process.hpp"

namespace quirn::dos {
namespace {

using DosFiles = DosFixture;

// The two data files differ only in case, so the host file system must tell case apart for this
// set-up to hold. A name spelled exactly gets its own file; Data.Txt equals neither and gets
// DATA.TXT, since 'D' (0x44) sorts before 'd' (0x64). A failed open would come back from Content
// as "error N" and so show up as wrong text.
TEST_F(DosFiles, LookupIgnoresCaseAndPrefersTheExactName) {
  Put("readme.txt", "lower");
  Put("data.txt", "data-lower");
  Put("DATA.TXT", "data-upper");
  ASSERT_EQ(::mkdir(Host("Sub").c_str(), 0777), 0);
  Put("Sub/inner.TXT", "inner");
  const struct {
    const char* path;
    const char* content;
  } cases[] = {
      {"README.TXT", "lower"},     {"ReadMe.Txt", "lower"},      {"data.txt", "data-lower"},
      {"DATA.TXT", "data-upper"},  {"Data.Txt", "data-upper"},   // first match in byte order
      {"SUB\\INNER.TXT", "inner"}, {"sub/Inner.txt", "inner"},   {"sub\\..\\readme.txt", "lower"},
      {".\\SUB\\.\\inner.txt", "inner"},
  };
  for (const auto& c : cases) EXPECT_EQ(Content(c.path), c.content) << c.path;
}

// The code tells which part of the path failed: a missing last name is kFileNotFound, while
// anything wrong before it is kPathNotFound. N: is set to "notready" and E: to a folder that is
// missing, so both are known drives that are not ready, whereas Q: has no setting at all. Access 3
// is refused, but 0x42 passes because its low bits hold 2.
TEST_F(DosFiles, OpenFailuresGiveTheDosCodes) {
  Put("file.txt", "x");
  Put("locked.txt", "x");
  ASSERT_EQ(::chmod(Host("locked.txt").c_str(), 0444), 0);
  ASSERT_EQ(::mkdir(Host("dir").c_str(), 0777), 0);
  const struct {
    const char* path;
    Access access;
    uint16_t err;
  } cases[] = {
      {"missing.txt", Access::kRead, kFileNotFound},
      {"nodir\\file.txt", Access::kRead, kPathNotFound},
      {"file.txt\\file.txt", Access::kRead, kPathNotFound},  // a file is no directory
      {"nodir\\..\\file.txt", Access::kRead, kPathNotFound},  // ".." leaves only a folder that is there
      {"file.txt\\..\\file.txt", Access::kRead, kPathNotFound},
      {"dir\\..\\file.txt", Access::kRead, kOk},
      {"dir", Access::kRead, kAccessDenied},
      {"locked.txt", Access::kWrite, kAccessDenied},
      {"locked.txt", Access::kReadWrite, kAccessDenied},
      {"locked.txt", Access::kRead, kOk},
      {"file.txt", static_cast<Access>(3), kInvalidAccessCode},
      {"file.txt", static_cast<Access>(0x42), kOk},  // sharing bits do not matter
      {"Q:\\file.txt", Access::kRead, kPathNotFound},  // no such drive
      {"N:\\file.txt", Access::kRead, kDriveNotReady},
      {"E:\\file.txt", Access::kRead, kDriveNotReady},
      {"", Access::kRead, kPathNotFound},
  };
  for (const auto& c : cases) {
    Handle h = 0;
    const uint16_t err = dos->Open(c.path, c.access, h);
    EXPECT_EQ(err, c.err) << c.path;
    // Only a successful open leaves a handle to give back.
    if (err == kOk) dos->Close(h);
  }
}

TEST_F(DosFiles, CreateKeepsTheGivenNameAndTruncatesWhatExists) {
  Handle h = 0;
  ASSERT_EQ(dos->Create("NewFile.Txt", 0, h), kOk);
  EXPECT_EQ(h, 5) << "handles 0 to 4 are taken by the standard devices";
  ASSERT_EQ(WriteText(h, "hello"), kOk);
  ASSERT_EQ(dos->Close(h), kOk);
  EXPECT_EQ(test::ReadFile(Host("NewFile.Txt")), "hello");

  // Creating it again under another case empties the same file.
  ASSERT_EQ(dos->Create("NEWFILE.TXT", 0, h), kOk);
  ASSERT_EQ(dos->Close(h), kOk);
  EXPECT_EQ(test::ReadFile(Host("NewFile.Txt")), "");
  EXPECT_FALSE(test::FileExists(Host("NEWFILE.TXT")));

  EXPECT_EQ(dos->CreateNew("newfile.txt", 0, h), kFileExists);
  EXPECT_EQ(dos->Create("nodir\\x.txt", 0, h), kPathNotFound);
  EXPECT_EQ(dos->Create("N:\\x.txt", 0, h), kDriveNotReady);
  ASSERT_EQ(::mkdir(Host("dir").c_str(), 0777), 0);
  // A folder of that name blocks the create, also when it is spelled in another case.
  EXPECT_EQ(dos->Create("DIR", 0, h), kAccessDenied);

  // A file created read-only can be written through its handle, but not opened for writing.
  ASSERT_EQ(dos->CreateNew("ro.txt", kAttrReadOnly, h), kOk);
  EXPECT_EQ(WriteText(h, "data"), kOk);
  ASSERT_EQ(dos->Close(h), kOk);
  EXPECT_EQ(dos->Open("ro.txt", Access::kWrite, h), kAccessDenied);
  // Create must refuse a read-only file before emptying it; the content read on the next line
  // shows that nothing was lost.
  EXPECT_EQ(dos->Create("ro.txt", 0, h), kAccessDenied);
  EXPECT_EQ(Content("ro.txt"), "data");
}

// In DOS a write of no bytes sets the file's length to the current position. Position 3 cuts the
// eight bytes to "abc"; then 2 past the end is 3 + 2 = 5, and the file grows to five bytes.
TEST_F(DosFiles, ZeroByteWriteCutsOrExtendsAtThePosition) {
  Put("f.bin", "abcdefgh");
  Handle h = 0;
  ASSERT_EQ(dos->Open("f.bin", Access::kReadWrite, h), kOk);
  uint32_t pos = 0;
  ASSERT_EQ(dos->Seek(h, 3, SeekFrom::kStart, pos), kOk);
  ASSERT_EQ(WriteText(h, ""), kOk);
  EXPECT_EQ(test::ReadFile(Host("f.bin")), "abc");
  ASSERT_EQ(dos->Seek(h, 2, SeekFrom::kEnd, pos), kOk);
  EXPECT_EQ(pos, 5u);
  ASSERT_EQ(WriteText(h, ""), kOk);
  // The explicit length 5 is needed, because a string built from the bare literal would stop at
  // the first zero byte.
  EXPECT_EQ(test::ReadFile(Host("f.bin")), std::string("abc\0\0", 5));
  dos->Close(h);
}

// Ten bytes: 3 before the end is 10 - 3 = 7, 2 back from there is 5, and 6 back from 5 would be
// -1, which is refused. The seek by 0 asks for the position without moving it.
TEST_F(DosFiles, SeekFromEachOriginAndRefusesNegativePositions) {
  Put("f.bin", "0123456789");
  Handle h = 0;
  ASSERT_EQ(dos->Open("f.bin", Access::kRead, h), kOk);
  uint32_t pos = 99;
  EXPECT_EQ(dos->Seek(h, -3, SeekFrom::kEnd, pos), kOk);
  EXPECT_EQ(pos, 7u);
  EXPECT_EQ(dos->Seek(h, -2, SeekFrom::kCurrent, pos), kOk);
  EXPECT_EQ(pos, 5u);
  EXPECT_EQ(dos->Seek(h, -6, SeekFrom::kCurrent, pos), kSeekError);
  EXPECT_EQ(dos->Seek(h, 0, SeekFrom::kCurrent, pos), kOk);
  EXPECT_EQ(pos, 5u) << "a refused seek keeps the position";
  // Reading on checks the position that transfers really use, not just the number Seek reported.
  EXPECT_EQ(ReadAll(h), "56789");
  dos->Close(h);
}

// Both handles name the same file, so a refusal comes from the access of the handle and not from
// the file.
TEST_F(DosFiles, TransfersAgainstTheAccessOfTheHandle) {
  Put("f.txt", "abc");
  Handle r = 0, w = 0;
  ASSERT_EQ(dos->Open("f.txt", Access::kRead, r), kOk);
  ASSERT_EQ(dos->Open("f.txt", Access::kWrite, w), kOk);
  EXPECT_EQ(WriteText(r, "x"), kAccessDenied);
  uint8_t buf[4];
  uint32_t got = 0;
  EXPECT_EQ(dos->Read(w, buf, got), kAccessDenied);
  EXPECT_EQ(dos->Close(r), kOk);
  EXPECT_EQ(dos->Close(r), kInvalidHandle);
  EXPECT_EQ(dos->Read(r, buf, got), kInvalidHandle);
  // 19 is the last slot of the table and not open, 20 lies just past its end; both must give the
  // same code.
  EXPECT_EQ(dos->Read(19, buf, got), kInvalidHandle);
  EXPECT_EQ(dos->Read(20, buf, got), kInvalidHandle);
  dos->Close(w);
}

// Twenty slots less the five standard devices leave 15 to open. The loop ends at the first failure
// of any kind, so the open after it checks that a full table was the reason.
TEST_F(DosFiles, TheTableHoldsTwentyHandles) {
  Put("f.txt", "abc");
  std::vector<Handle> open;
  Handle h = 0;
  while (dos->Open("f.txt", Access::kRead, h) == kOk) open.push_back(h);
  EXPECT_EQ(open.size(), 15u);
  EXPECT_EQ(dos->Open("f.txt", Access::kRead, h), kTooManyOpenFiles);
  EXPECT_EQ(dos->Duplicate(open[0], h), kTooManyOpenFiles);
  // A slot freed in the middle shows that the search for a free one starts from the bottom.
  ASSERT_EQ(dos->Close(open[3]), kOk);
  ASSERT_EQ(dos->Create("g.txt", 0, h), kOk);
  EXPECT_EQ(h, open[3]) << "the lowest free handle is reused";
}

// The returned name begins with the directory as the caller spelled it, with a backslash added
// only where one is lacking: "swap" gives "swap\" and eight hexadecimal digits, "SWAP\" stays as
// it is, and an empty directory gives the bare name.
TEST_F(DosFiles, CreateUniqueMakesFreshNamesInTheDirectory) {
  ASSERT_EQ(::mkdir(Host("swap").c_str(), 0777), 0);
  const struct {
    const char* dir;
    const char* prefix;  // of the full name returned
    const char* host_dir;
  } cases[] = {{"SWAP\\", "SWAP\\", "swap/"}, {"swap", "swap\\", "swap/"}, {"", "", ""}};
  for (const auto& c : cases) {
    std::string names[2];
    for (std::string& full : names) {
      Handle h = 0;
      ASSERT_EQ(dos->CreateUnique(c.dir, 0, full, h), kOk) << c.dir;
      dos->Close(h);
      ASSERT_TRUE(full.starts_with(c.prefix)) << full;
      const std::string name = full.substr(std::strlen(c.prefix));
      EXPECT_EQ(name.size(), 8u) << full;
      EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF"), std::string::npos) << full;
      EXPECT_TRUE(test::FileExists(Host(c.host_dir + name))) << full;
    }
    EXPECT_NE(names[0], names[1]);
  }
  std::string name;
  Handle h = 0;
  EXPECT_EQ(dos->CreateUnique("NODIR\\", 0, name, h), kPathNotFound);
}

// Two machines started in the same second by the same process begin their series elsewhere,
// so that nobody can take the names beforehand.
TEST_F(DosFiles, CreateUniqueSeriesStartWhereNobodyCanForeseeThem) {
  // Each instance gets an empty folder of its own. In a shared one the names would differ merely
  // because the earlier ones were taken, which would prove nothing about where a series starts.
  std::set<std::string> first_names;
  for (int i = 0; i < 4; ++i) {
    const std::string dir = "u" + std::to_string(i);
    ASSERT_EQ(::mkdir(Host(dir).c_str(), 0777), 0);
    DosServices other(Settings{}, out);
    std::string full;
    Handle h = 0;
    ASSERT_EQ(other.CreateUnique(dir, 0, full, h), kOk);
    other.Close(h);
    // Skips the directory and its backslash: for "u0" the name starts at index 3.
    first_names.insert(full.substr(dir.size() + 1));
  }
  EXPECT_EQ(first_names.size(), 4u);
}

// A created file takes its name when its last handle is closed; every other way out leaves the
// older file exactly as it was and nothing of the new one.
TEST_F(DosFiles, ACreatedFileReplacesTheOldOneOnlyWhenClosed) {
  enum class End { kClose, kDelete, kAbandon, kServicesGone };
  const struct {
    const char* what;
    bool existing;
    End end;
  } cases[] = {
      {"closed over an older file", true, End::kClose},       {"closed, new", false, End::kClose},
      {"deleted while open", true, End::kDelete},            {"deleted while open, new", false, End::kDelete},
      {"abandoned", true, End::kAbandon},                    {"abandoned, new", false, End::kAbandon},
      {"the program ended without a close", true, End::kServicesGone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before may have left the file under either spelling, and a leftover would turn a
    // "new" case into an "existing" one.
    for (const char* name : {"out.txt", "OUT.TXT"}) ::unlink(Host(name).c_str());
    if (c.existing) {
      Put("out.txt", "the older file");
      // An unusual mode, so that the check below can tell whether the replacement took over the
      // old file's permissions.
      ASSERT_EQ(::chmod(Host("out.txt").c_str(), 0640), 0);
    }
    Handle h = 0;
    ASSERT_EQ(dos->Create("OUT.TXT", 0, h), kOk);
    ASSERT_EQ(WriteText(h, "the new file"), kOk);
    // While the handle is open, the name still leads to the older file, or to none: error 2 is the
    // DOS code for a file not found.
    EXPECT_EQ(Content("OUT.TXT"), c.existing ? "the older file" : "error 2");
    switch (c.end) {
      case End::kClose:
        EXPECT_EQ(dos->Close(h), kOk);
        break;
      case End::kDelete:
        // Deleting by name gives up the new content but not the handle, so the Close after it must
        // still succeed.
        EXPECT_EQ(dos->Delete("OUT.TXT"), kOk);
        EXPECT_EQ(dos->Close(h), kOk);
        break;
      case End::kAbandon:
        EXPECT_EQ(dos->Abandon(h), kOk);
        break;
      case End::kServicesGone:
        dos.reset();
        break;
    }
    const bool replaced = c.end == End::kClose;
    if (replaced || c.existing) {
      // A replaced file keeps its old host spelling, out.txt, though it was created as OUT.TXT; a
      // new one gets the spelling given.
      EXPECT_EQ(test::ReadFile(Host(c.existing ? "out.txt" : "OUT.TXT")), replaced ? "the new file" : "the older file");
    } else {
      EXPECT_FALSE(test::FileExists(Host("OUT.TXT")));
    }
    if (c.existing) {
      struct stat st {};
      ASSERT_EQ(::stat(Host("out.txt").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
    // No working file may stay behind in the folder, however the handle ended.
    EXPECT_FALSE(test::HoldsHiddenFile(cwd));
    // The services are not built again after the reset, so a case added after that one would use a
    // null pointer.
    ASSERT_TRUE(dos || &c == &cases[std::size(cases) - 1]) << "the services are gone only in the last case";
  }
}

// A FIFO is written in place and never removed; a link is followed to the file it names.
TEST_F(DosFiles, CreateWritesFifosInPlaceAndFollowsLinks) {
  ASSERT_EQ(::mkfifo(Host("fifo").c_str(), 0600), 0);
  // Opened for both directions, the FIFO has a reader at once and this open waits for nobody;
  // without a reader, the create below could block.
  const int reader = ::open(Host("fifo").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  Handle h = 0;
  ASSERT_EQ(dos->Create("FIFO", 0, h), kOk);
  ASSERT_EQ(WriteText(h, "through"), kOk);
  char buf[16] = {};
  // The 7 bytes of "through" arrive before the Close, so they went straight into the FIFO and were
  // not held back for a replacement.
  EXPECT_EQ(::read(reader, buf, sizeof buf), 7);
  EXPECT_EQ(dos->Delete("FIFO"), kAccessDenied);
  EXPECT_EQ(dos->Close(h), kOk);
  struct stat st {};
  EXPECT_TRUE(::stat(Host("fifo").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
  ::close(reader);

  Put("real.txt", "old");
  ASSERT_EQ(::symlink("real.txt", Host("link.txt").c_str()), 0);
  ASSERT_EQ(dos->Create("LINK.TXT", 0, h), kOk);
  ASSERT_EQ(WriteText(h, "new"), kOk);
  EXPECT_EQ(dos->Close(h), kOk);
  // Replacing the link itself would leave a plain file here and the old content in real.txt.
  EXPECT_TRUE(::lstat(Host("link.txt").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
  EXPECT_EQ(test::ReadFile(Host("real.txt")), "new");

  // A link to a file not there yet names no file to DOS: the create fails and the link stays.
  ASSERT_EQ(::symlink("later.txt", Host("dangling.txt").c_str()), 0);
  EXPECT_EQ(dos->Create("DANGLING.TXT", 0, h), kFileNotFound);
  EXPECT_TRUE(::lstat(Host("dangling.txt").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
  EXPECT_NE(::access(Host("later.txt").c_str(), F_OK), 0);
}

TEST_F(DosFiles, StandardOutputGoesToTheSinkUntilRedirected) {
  ASSERT_EQ(WriteText(1, "one "), kOk);
  ASSERT_EQ(WriteText(2, "two "), kOk);
  EXPECT_EQ(dos->HostFd(1), -1);

  // The copy in `saved` keeps the way to the sink open while handle 1 points to the file; without
  // it there would be nothing to restore from.
  Handle saved = 0, file = 0;
  ASSERT_EQ(dos->Duplicate(1, saved), kOk);
  ASSERT_EQ(dos->Create("out.txt", 0, file), kOk);
  ASSERT_EQ(dos->ForceDuplicate(file, 1), kOk);
  ASSERT_EQ(WriteText(1, "to file "), kOk);
  // Handle 1 and `file` share one position, so this text follows "to file " instead of overwriting
  // it from the start.
  ASSERT_EQ(WriteText(file, "shared position"), kOk);
  EXPECT_GE(dos->HostFd(1), 0);
  ASSERT_EQ(dos->ForceDuplicate(saved, 1), kOk);
  ASSERT_EQ(WriteText(1, "back"), kOk);
  EXPECT_EQ(dos->Close(saved), kOk);
  EXPECT_EQ(dos->Close(file), kOk);

  EXPECT_EQ(out.Text(), "one two back");
  EXPECT_EQ(test::ReadFile(Host("out.txt")), "to file shared position");
  // The first call fails for its source, closed above, the second for its target, which is outside
  // the table.
  EXPECT_EQ(dos->ForceDuplicate(file, 1), kInvalidHandle);
  EXPECT_EQ(dos->ForceDuplicate(1, 20), kInvalidHandle);
}

// Descriptor 0 of the test process itself is swapped for a pipe. The results are kept in variables
// and checked once the old input is back.
TEST_F(DosFiles, StandardInputReadsHostDescriptorZero) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const int saved = ::dup(0);
  ASSERT_GE(saved, 0);
  ASSERT_EQ(::dup2(pipe_fds[0], 0), 0);
  ASSERT_EQ(::write(pipe_fds[1], "typed\n", 6), 6);
  ::close(pipe_fds[1]);
  uint8_t buf[16];
  uint32_t got = 0;
  const uint16_t err = dos->Read(0, buf, got);
  const std::string line(buf, buf + got);
  uint32_t at_end = 99;
  // With the write end closed, the end of input is a success with 0 bytes, not an error; 99 shows
  // that the count was really set.
  const uint16_t err_end = dos->Read(0, buf, at_end);
  ::dup2(saved, 0);
  ::close(saved);
  ::close(pipe_fds[0]);
  EXPECT_EQ(err, kOk);
  EXPECT_EQ(line, "typed\n");
  EXPECT_EQ(err_end, kOk);
  EXPECT_EQ(at_end, 0u);
}

// A device name leads to the device even behind a folder, but the folder must exist. Nothing is
// created on the host, and what goes to CON lands in the output sink.
TEST_F(DosFiles, DeviceNamesOpenInAnyExistingDirectory) {
  Handle h = 0;
  ASSERT_EQ(dos->Create("nul", 0, h), kOk);
  EXPECT_EQ(WriteText(h, "gone"), kOk);
  dos->Close(h);
  EXPECT_FALSE(test::FileExists(Host("nul")));
  ASSERT_EQ(dos->Open("ddrive\\CON", Access::kWrite, h), kOk);
  EXPECT_EQ(WriteText(h, "shown"), kOk);
  dos->Close(h);
  EXPECT_EQ(out.Text(), "shown");
  EXPECT_EQ(dos->Open("nodir\\NUL", Access::kRead, h), kPathNotFound);
}

}  // namespace
}  // namespace quirn::dos
