/*
 * Makes INT 21h calls as a program would and compares the returned registers, DOS memory and host
 * files with what DOS promises. Settings passed to Start map drives, set the version or bring
 * about faults such as a full disk. Call points DS at scratch, so a name placed by Text is passed
 * as its offset in DX; functions that take SI, DI or another segment get their registers filled by
 * hand. Text writes to offset 0 unless told otherwise, so each name replaces the one before, and
 * results returned there must be read first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/dos/dos_kernel.hpp"
#include "tests/platform_exec/machine_fixture.hpp"

namespace quirn::dos {
namespace {

using Int21 = MachineFixture;

TEST_F(Int21, CriticalErrorRoutineIsAskedForADriveNotReadyAndItsAnswerHonoured) {
  Start(Settings().Set("DRIVE_N", "notready"));
  // Without a routine of the program nobody is asked: the call fails.
  Registers r = Call(0x3D00, 0, 0, Text("N:\\X.TXT"));
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, kFailOnInt24);

  struct Case {
    // AL as the routine returns it, one entry for each time it is asked: 0 ignores, 1 retries, 3
    // fails. {1, 1, 3} is therefore asked three times before the call gives up.
    std::vector<uint8_t> answers;
    uint16_t error;
  } cases[] = {{{3}, kFailOnInt24}, {{0}, kDriveNotReady}, {{1, 1, 3}, kFailOnInt24}};
  for (const auto& c : cases) {
    // The routine holds a reference to this list, so the vector has to be replaced before a later
    // call can raise a critical error.
    std::vector<Registers> asked;
    m->memory.SetVector(0x24, m->callbacks.Register([&](Machine&, Registers& rr) {
      asked.push_back(rr);
      // The push comes first, so the first question reads answers[0].
      rr.set_al(c.answers[asked.size() - 1]);
    }));
    r = Call(0x4E00, 0, 0x16, Text("N:\\*.*"));
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, c.error);
    ASSERT_EQ(asked.size(), c.answers.size());
    // Drives count from 0 for A, so N is 13.
    EXPECT_EQ(asked[0].al(), 'N' - 'A');
    EXPECT_EQ(asked[0].di, 2) << "drive not ready";
    EXPECT_EQ(asked[0].ah() & 0x80, 0) << "a disk error";
  }
  // A drive that is only missing is no critical error.
  m->memory.SetVector(0x24, m->callbacks.Register([](Machine&, Registers&) { ADD_FAILURE() << "asked"; }));
  r = Call(0x3D00, 0, 0, Text("Q:\\X.TXT"));
  EXPECT_EQ(r.ax, kPathNotFound);
  // Abort ends the program.
  m->memory.SetVector(0x24, m->callbacks.Register([](Machine&, Registers& rr) { rr.set_al(2); }));
  // The body would return 0 if the directory call came back to it; the result 2 shows that the
  // abort ended the program inside that call.
  EXPECT_EQ(RunProgram(*m, [&](Machine&, const std::vector<std::string>&) {
              Call(0x3B00, 0, 0, Text("N:\\"));
              return 0;
            }),
            2);
}

TEST_F(Int21, DiskFullAfterTheSetNumberOfBytes) {
  Start(Settings().Set("DISK_FULL_AFTER", "10"));
  const uint16_t h = OpenFile("full.dat", 0x3C00);
  // Six bytes leave room for four of the ten, so the next write is cut to 4 and the one after it
  // to 0. These are short writes without carry; WriteHandle would give 0xFFFF for an error.
  EXPECT_EQ(WriteHandle(h, "123456"), 6);
  EXPECT_EQ(WriteHandle(h, "abcdef"), 4);
  EXPECT_EQ(WriteHandle(h, "x"), 0);
  // Overwriting takes no room; growing a file by a seek and one byte needs all of it.
  EXPECT_FALSE(Call(0x4200, h, 0, 0).carry);
  EXPECT_EQ(WriteHandle(h, "AB"), 2);
  // A byte at offset 1000 would take the file from 10 bytes to 1001, so nothing is written and the
  // length stays 10.
  EXPECT_FALSE(Call(0x4200, h, 0, 1000).carry);
  EXPECT_EQ(WriteHandle(h, "y"), 0);
  EXPECT_FALSE(Call(0x3E00, h).carry);
  EXPECT_EQ(test::ReadFile(Host("full.dat")), "AB3456abcd");
}

TEST_F(Int21, NamedFilesFailToReadOrWrite) {
  test::WriteFile(Host("in.txt"), "data");
  // One setting is a pattern, the other a full DOS path. cwd_dos is set in SetUp and can be used
  // before Start.
  Start(Settings().Set("FAIL_WRITE", "*.swp").Set("FAIL_READ", cwd_dos + "\\IN.TXT"));
  // The open itself succeeds; the fault strikes only at the write.
  const uint16_t swap = OpenFile("a.swp", 0x3C00);
  Registers r = Call(0x4000, swap, 1, 0);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, kWriteFault);
  const uint16_t other = OpenFile("a.txt", 0x3C00);
  EXPECT_EQ(WriteHandle(other, "fine"), 4);
  const uint16_t in = OpenFile("IN.TXT", 0x3D00);
  r = Call(0x3F00, in, 4, 0x800);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, kReadFault);
  // The same call on a file that matches neither setting succeeds.
  r = Call(0x3F00, other, 4, 0x800);
  EXPECT_FALSE(r.carry);
}

TEST_F(Int21, DeviceControlTellsDevicesFilesAndRemoteDrives) {
  ASSERT_EQ(::mkdir(Host("d").c_str(), 0755), 0);
  Start(Settings().Set("DRIVE_D", Host("d")).Set("REMOTE", "d"));
  Registers r = Call(0x4400, 1);
  EXPECT_NE(r.dx & 0x80, 0) << "the console is a device";
  const uint16_t file = OpenFile("c.txt", 0x3C00);
  r = Call(0x4400, file);
  // For a file bit 7 is clear and the low bits hold the drive, counted from 0 for A.
  EXPECT_EQ(r.dx, 2) << "a file on C:";
  const uint16_t nul = OpenFile("NUL", 0x3D01);
  EXPECT_NE(Call(0x4400, nul).dx & 0x80, 0);

  struct Case {
    // Here drives count from 1, so 4 is D and 3 is C; 0 means the current drive, which is C. Bit
    // 12 of DX marks a remote drive.
    uint8_t bl;
    uint16_t dx;
  } drives[] = {{4, 0x1000}, {3, 0x0000}, {0, 0x0000}};
  for (const auto& c : drives) EXPECT_EQ(Call(0x4409, c.bl).dx & 0x1000, c.dx) << int{c.bl};
  // For a handle the remote mark is bit 15 instead.
  EXPECT_EQ(Call(0x440A, OpenFile("D:\\r.txt", 0x3C00)).dx, 0x8000);
  EXPECT_EQ(Call(0x440A, file).dx, 0x0000);
  // 17 is Q, which is not set up.
  EXPECT_TRUE(Call(0x4409, 17).carry);
}

TEST_F(Int21, CreateUniqueFileIsNewAndPrivate) {
  ASSERT_EQ(::mkdir(Host("swap").c_str(), 0755), 0);
  Start();
  std::string names[2];
  for (std::string& name : names) {
    const Registers r = Call(0x5A00, 0, 0, Text("SWAP\\"));
    ASSERT_FALSE(r.carry);
    // DOS appends the new name to the path in the caller's buffer, so it is read back from offset
    // 0, where Text had put "SWAP\". It must be taken before the next round overwrites it.
    name = ReadText(FarPtr{scratch, 0});
    ASSERT_TRUE(name.starts_with("SWAP\\")) << name;
    struct stat st {};
    // Dropping the five characters of "SWAP\" leaves the bare name, which the host file must bear
    // in the same spelling.
    ASSERT_EQ(::stat(Host("swap/" + name.substr(5)).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(WriteHandle(r.ax, "x"), 1);
  }
  EXPECT_NE(names[0], names[1]);
}

TEST_F(Int21, ParseFileNameFillsTheFcb) {
  Start(Settings().Set("DRIVE_D", "/"));
  struct Case {
    const char* text;
    // Bit 0 skips leading separators such as ";" and ",". AL returns 0 for a plain name, 1 for
    // wildcards and FFh for a drive that does not exist; the name is parsed even then, as "q:x"
    // shows.
    uint8_t flags;
    uint8_t al;
    uint8_t drive;
    // Name in 8 places and extension in 3, padded with blanks and cut when too long. A "*" fills
    // the rest of its field with "?", so "*.c" gives eight of them.
    const char* fields;
    const char* rest;
  } cases[] = {
      {"  d:readme.txt rest", 0x01, 0, 4, "README  TXT", " rest"},
      {";,prog /x", 0x01, 0, 0, "PROG       ", " /x"},
      {"*.c", 0x01, 1, 0, "????????C  ", ""},
      {"a?.toolong", 0x01, 1, 0, "A?      TOO", ""},
      {"q:x", 0x01, 0xFF, 17, "X          ", ""},
      {"verylongname.b", 0x00, 0, 0, "VERYLONGB  ", ""},
  };
  for (const auto& c : cases) {
    const FarPtr fcb{scratch, 0x700};
    // A filler that no case expects, so that a byte the parser leaves unwritten shows up.
    m->memory.Fill(fcb, 16, 0x55);
    Registers r;
    r.ax = static_cast<uint16_t>(0x2900 | c.flags);
    r.ds = scratch;
    r.si = Text(c.text);
    r.es = scratch;
    r.di = 0x700;
    ASSERT_TRUE(m->Interrupt(0x21, r));
    EXPECT_EQ(r.al(), c.al) << c.text;
    EXPECT_EQ(m->memory.Read8(fcb), c.drive) << c.text;
    std::string fields;
    for (uint16_t i = 1; i <= 11; ++i) fields += static_cast<char>(m->memory.Read8(fcb + i));
    EXPECT_EQ(fields, c.fields) << c.text;
    // SI must have moved to the first character that was not parsed.
    EXPECT_EQ(ReadText(FarPtr{r.ds, r.si}), c.rest) << c.text;
  }
}

TEST_F(Int21, FindThroughTheDiskTransferAddress) {
  for (const char* name : {"b.txt", "a.txt", "c.dat"}) test::WriteFile(Host(name), "1234");
  Start();
  // Well away from offset 0, where Text puts the patterns.
  Registers r = Call(0x1A00, 0, 0, 0x600);
  r = Call(0x2F00);
  EXPECT_EQ(r.es, scratch);
  EXPECT_EQ(r.bx, 0x600);
  ASSERT_FALSE(Call(0x4E00, 0, 0, Text("*.TXT")).carry);
  const FarPtr dta{scratch, 0x600};
  // A.TXT comes before B.TXT although b.txt was created first: the matches are in order of name.
  EXPECT_EQ(ReadText(dta + 0x1E), "A.TXT");
  // In the found record the attribute is at 0x15, the size at 0x1A and the name at 0x1E.
  EXPECT_EQ(m->memory.Read32(dta + 0x1A), 4u);
  EXPECT_EQ(m->memory.Read8(dta + 0x15), kAttrArchive);
  ASSERT_FALSE(Call(0x4F00).carry);
  EXPECT_EQ(ReadText(dta + 0x1E), "B.TXT");
  r = Call(0x4F00);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, kNoMoreFiles);
  r = Call(0x4E00, 0, 0, Text("*.XYZ"));
  EXPECT_EQ(r.ax, kNoMoreFiles);
}

TEST_F(Int21, DirectoriesDrivesAttributesVectorsAndVersion) {
  ASSERT_EQ(::mkdir(Host("sub").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(Host("d").c_str(), 0755), 0);
  Start(Settings().Set("DOS_VERSION", "3.30").Set("DRIVE_D", Host("d")));
  Registers r = Call(0x3000);
  EXPECT_EQ(r.al(), 3);
  EXPECT_EQ(r.ah(), 30);

  ASSERT_FALSE(Call(0x3B00, 0, 0, Text("SUB")).carry);
  r = Registers{};
  r.ax = 0x4700;
  r.ds = scratch;
  r.si = 0x100;
  ASSERT_TRUE(Dos(r));
  // The function returns the path without drive and leading backslash, so both are put in front
  // before comparing.
  EXPECT_EQ("C:\\" + ReadText(FarPtr{scratch, 0x100}), cwd_dos + "\\SUB");
  EXPECT_EQ(Call(0x3B00, 0, 0, Text("NOPE")).ax, kPathNotFound);

  // Drives count from 0 here: 2 is C, 3 is D.
  EXPECT_EQ(Call(0x1900).al(), 2);
  Call(0x0E00, 0, 0, 3);
  EXPECT_EQ(Call(0x1900).al(), 3);
  Call(0x0E00, 0, 0, 7);  // no such drive: stays
  EXPECT_EQ(Call(0x1900).al(), 3);
  // Back to C, since the names below are relative to SUB on that drive.
  Call(0x0E00, 0, 0, 2);

  test::WriteFile(Host("sub/f.txt"), "x");
  ASSERT_FALSE(Call(0x4301, 0, kAttrReadOnly, Text("F.TXT")).carry);
  // The archive bit is still reported although the call before set only read-only.
  EXPECT_EQ(Call(0x4300, 0, 0, Text("F.TXT")).cx, kAttrArchive | kAttrReadOnly);
  EXPECT_EQ(Call(0x3D02, 0, 0, Text("F.TXT")).ax, kAccessDenied);
  ASSERT_FALSE(Call(0x4301, 0, 0, Text("F.TXT")).carry);
  EXPECT_EQ(Call(0x4300, 0, 0, Text("F.TXT")).cx, kAttrArchive);
  EXPECT_EQ(Call(0x4300, 0, 0, Text("..")).cx, kAttrDirectory);

  r = Registers{};
  r.ax = 0x2560;
  // The vector is taken from DS:DX, and Call would force DS to scratch.
  r.ds = 0x1234;
  r.dx = 0x5678;
  ASSERT_TRUE(Dos(r));
  r = Call(0x3560);
  EXPECT_EQ(r.es, 0x1234);
  EXPECT_EQ(r.bx, 0x5678);
  EXPECT_TRUE(Call(0x0100).carry) << "a function this DOS lacks";
}

}  // namespace
}  // namespace quirn::dos
