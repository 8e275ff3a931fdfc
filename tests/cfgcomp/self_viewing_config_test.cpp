// The compiler on self-viewing executables and on the viewer module itself: their "QCF1" block
// gets the compiled settings and palette, the rest of the file stays, and the viewer shows them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "quirncfg_run.hpp"
#include "viewer_exe.hpp"

namespace quirn::cfgcomp::test {
namespace {

constexpr size_t kBlockSize = 116;
constexpr size_t kSettings = 52;  // ModuleSettings within the block

size_t BlockOffset(const std::string& f) {
  // The files are host executables with the module's tail behind their image: its overlay
  // block is the last "QOVS" in the file (the text behind it is compressed and short here).
  const size_t block = f.rfind("QOVS");
  return Get16(f, block + 10) | static_cast<size_t>(Get16(f, block + 12)) << 16;
}

// A self-viewing executable of `text`, made by the built SELFSHOW in `p`'s folder.
std::string MakeSelfViewing(const ProgramFolder& p, const std::string& text) {
  p.Write("T.TXT", text);
  const auto r = quirn::test::Run({quirn::test::BinPath("selfshow"), "T.TXT"}, p.dir.path(),
                                  {{"QUIRN_TTY", "/nonexistent"}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return p.Read("T.EXE");
}

// The viewer's first screen, as a `cells` snapshot: glyph rows, an empty line, attribute rows.
std::string FirstScreen(const ProgramFolder& p, const std::string& exe) {
  p.Write("script.txt", "500 cells screen.txt\n+100 press Esc\n");
  const auto r = quirn::test::Run({p.path(exe)}, p.dir.path(),
                                  {{"QUIRN_DISPLAY", "headless"}, {"QUIRN_CLOCK", "virtual"},
                                   {"QUIRN_INPUT", p.path("script.txt")}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return p.Read("screen.txt");
}

const std::string kConfig =
    "[TxtAttr] $4E\r\n[StatAttr] $71\r\n[Speed] 9\r\n[UseMouse] no\r\n[Wrap] normal\r\n"
    "[ScrFreq] 2\r\n[PosBarLen] 300\r\n[Pal1] 63,0,7\r\n[PalF] 1,2,3\r\n";

TEST(SelfViewingConfig, TheBlockGetsTheSettingsAndTheRestOfTheFileStays) {
  for (const bool module_itself : {false, true}) {
    SCOPED_TRACE(module_itself ? "quirnm" : "self-viewing executable");
    ProgramFolder p;
    std::string before;
    if (module_itself) {
      before = quirn::test::ReadFile(quirn::test::BinPath("quirnm"));
      p.Write("T.EXE", before);
    } else {
      before = MakeSelfViewing(p, "Hello\r\n");
    }
    p.Write("QUIRN.CFG", kConfig);
    const auto r = p.Run({"T.EXE"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("   " + p.dos_dir() + "T.EXE ... Ok.\r\nDone.\r\n"), std::string::npos) << r.out;

    const std::string after = p.Read("T.EXE");
    ASSERT_EQ(after.size(), before.size());
    const size_t block = BlockOffset(before);
    EXPECT_TRUE(after.compare(0, block, before, 0, block) == 0) << "changed before the block";
    EXPECT_TRUE(after.compare(block + kBlockSize, std::string::npos, before, block + kBlockSize) == 0)
        << "changed behind the block";
    EXPECT_EQ(after.substr(block, 4), "QCF1");
    auto setting = [&](size_t at) { return static_cast<uint8_t>(after[block + kSettings + at]); };
    EXPECT_EQ(setting(33), 0x4E);  // TxtAttr
    EXPECT_EQ(setting(35), 0x71);  // StatAttr
    EXPECT_EQ(setting(29), 9);     // Speed
    EXPECT_EQ(setting(8), 0);      // UseMouse
    EXPECT_EQ(setting(10), 1);     // WrapEnabled
    EXPECT_EQ(setting(11), 0);     // WrapAtWords
    EXPECT_EQ(setting(5), 1);      // ScrFreq 2 is stored as 1
    EXPECT_EQ(Get16(after, block + kSettings + 53), 300);  // PosBarLen
    // MarkAttr has no key: it keeps what the module carries.
    EXPECT_EQ(setting(45), static_cast<uint8_t>(before[block + kSettings + 45]));
    EXPECT_EQ(after.substr(block + 4 + 3, 3), std::string("\x3F\x00\x07", 3));   // Pal1
    EXPECT_EQ(after.substr(block + 4 + 45, 3), std::string("\x01\x02\x03", 3));  // PalF
  }
}

TEST(SelfViewingConfig, TheViewerShowsTheNewColoursAndSpeed) {
  ProgramFolder p;
  MakeSelfViewing(p, "Hello world\r\n");
  const std::string before = FirstScreen(p, "T.EXE");
  EXPECT_NE(before.find("Spd: 4"), std::string::npos) << before;
  p.Write("QUIRN.CFG", "[TxtAttr] $4E\r\n[Speed] 9\r\n");
  ASSERT_EQ(p.Run({"T.EXE"}).exit_code, 0);
  const std::string after = FirstScreen(p, "T.EXE");
  const size_t attrs_before = before.find("\n\n") + 2, attrs_after = after.find("\n\n") + 2;
  ASSERT_NE(attrs_before, std::string::npos + 2);
  EXPECT_EQ(before.substr(attrs_before, 4), "1B1B");
  EXPECT_EQ(after.substr(attrs_after, 4), "4E4E");
  EXPECT_NE(after.find("Spd: 9"), std::string::npos) << after;
  EXPECT_EQ(after.substr(0, after.find('\n')), before.substr(0, before.find('\n')));  // the same text
}

TEST(SelfViewingConfig, ADosSelfViewingExecutableGetsItsBlockToo) {
  // An MZ image of 1000 bytes, the module's tail behind it, its block, and a text stream.
  const std::string module = quirn::test::ReadFile(quirn::test::BinPath("quirnm"));
  const std::string carried = module.substr(BlockOffset(module), kBlockSize);
  std::string f(1000, 'i');
  f[0] = 'M';
  f[1] = 'Z';
  Put16(f, 2, 1000 % 512);
  Put16(f, 4, (1000 + 511) / 512);
  std::string tail = "QOVS" + std::string("\xFF\xFF\xFF\xFF\0\0", 6) + std::string(6, '\0') + std::string(6, '\0');
  Put32(tail, 10, 1022);
  Put16(tail, 14, kBlockSize);
  Put32(tail, 16, 1022 + kBlockSize);  // TextOffset
  Put16(tail, 20, 5);                  // TextSize
  f += tail + carried + "stream bytes";
  ProgramFolder p;
  p.Write("DOSVIEW.EXE", f);
  p.Write("QUIRN.CFG", "[TxtAttr] $4E\r\n");
  const auto r = p.Run({"DOSVIEW.EXE"});
  EXPECT_NE(r.out.find("DOSVIEW.EXE ... Ok.\r\n"), std::string::npos) << r.out;
  std::string expected = f;
  expected[1022 + kSettings + 33] = '\x4E';  // TxtAttr
  // Where the carried block differs from the compiler's defaults: PosRestoreMsg, ReadBufSize.
  expected[1022 + kSettings + 16] = 1;
  Put16(expected, 1022 + kSettings + 50, 16384);
  const std::string got = p.Read("DOSVIEW.EXE");
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_EQ(got.substr(0, 1022 + 4), expected.substr(0, 1022 + 4));
  EXPECT_EQ(got.substr(1022 + kSettings), expected.substr(1022 + kSettings));
}

TEST(SelfViewingConfig, AFileNamedByExeFileIsConfiguredToo) {
  ProgramFolder p;
  MakeSelfViewing(p, "text\r\n");
  p.Write("QUIRN.CFG", "[ExeFile] t.exe\r\n[TxtAttr] 7\r\n");
  const auto r = p.Run();
  EXPECT_NE(r.out.find("   " + p.dos_dir() + "T.EXE ... Ok.\r\nDone.\r\n"), std::string::npos) << r.out;
  const std::string after = p.Read("T.EXE");
  EXPECT_EQ(after[BlockOffset(after) + kSettings + 33], 7);
}

TEST(SelfViewingConfig, AWriteThatFailsIsReportedAndCountsAsConfigured) {
  ProgramFolder p;
  const std::string before = MakeSelfViewing(p, "text\r\n");
  p.Write("QUIRN.CFG", "[TxtAttr] 7\r\n");
  const auto r = p.Run({"T.EXE"}, "", {{"QUIRN_FAIL_WRITE", "*.EXE"}});
  EXPECT_NE(r.out.find("T.EXE ... Failed!\r\n  ERROR: Couldn't write cfg correctly! (IOResult: 29) !EXE may be "
                       "corrupted!\x07\r\nDone.\r\n"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(p.Read("T.EXE") == before) << "the file was changed";
}

TEST(SelfViewingConfig, ConfiguringTwiceGivesTheSameFile) {
  ProgramFolder p;
  MakeSelfViewing(p, "text\r\n");
  p.Write("QUIRN.CFG", kConfig);
  ASSERT_EQ(p.Run({"T.EXE"}).exit_code, 0);
  const std::string once = p.Read("T.EXE");
  ASSERT_EQ(p.Run({"T.EXE"}).exit_code, 0);
  EXPECT_TRUE(p.Read("T.EXE") == once) << "the second run changed the file";
}

TEST(SelfViewingConfig, AViewerModuleTailWithoutItsBlockIsHandledAsBefore) {
  // A "QOVS" file whose area behind the tail does not start with "QCF1" is searched for a full
  // viewer's record, and without one it is reported invalid and left alone.
  ProgramFolder p;
  std::string f = MakeSelfViewing(p, "text\r\n");
  f[BlockOffset(f)] = 'X';
  p.Write("T.EXE", f);
  const auto r = p.Run({"T.EXE"});
  EXPECT_NE(r.out.find("T.EXE ...\n\r  ERROR: " + p.dos_dir() + "T.EXE is invalid!\x07\r\n"), std::string::npos)
      << r.out;
  EXPECT_TRUE(p.Read("T.EXE") == f) << "the file was changed";
}

}  // namespace
}  // namespace quirn::cfgcomp::test
