// The run with each swap medium: the switcher's memory comes back byte for byte, its handles
// are hidden from the program and open again afterwards, and the failures give their results.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "switch/image_layout.hpp"
#include "switch/swap_records.hpp"
#include "tests/switch/run_fixture.hpp"
#include "platform/dos/dos_kernel.hpp"

namespace quirn::switcher {
namespace {

struct Block {
  uint16_t mcb;
  std::vector<uint8_t> bytes;  // the MCB paragraph and the block
};

// The first offset at which two copies of a block differ, or -1.
long FirstDifference(const Block& a, const Block& b) {
  const auto d = std::mismatch(a.bytes.begin(), a.bytes.end(), b.bytes.begin(), b.bytes.end());
  return d.first == a.bytes.end() && d.second == b.bytes.end() ? -1 : d.first - a.bytes.begin();
}

class SwapMediumTest : public RunFixture {
 protected:
  uint16_t extra_ = 0;

  // Another block of the switcher and its whole memory filled with a pattern, so that what
  // the program's image overwrites shows.
  void FillMemory() {
    Registers r;
    r.ax = 0x4800;
    r.bx = 0x0300;
    ASSERT_TRUE(m->Interrupt(0x21, r));
    ASSERT_FALSE(r.carry);
    extra_ = r.ax;
    uint32_t x = 12345;
    auto fill = [&](uint16_t seg, uint32_t from, uint32_t to) {
      for (uint32_t i = from; i < to; ++i) {
        x = x * 1103515245u + 12345u;
        m->memory.Write8(FarPtr{static_cast<uint16_t>(seg + i / 16), static_cast<uint16_t>(i % 16)},
                         static_cast<uint8_t>(x >> 16));
      }
    };
    fill(Psp(), layout::kImageEnd, uint32_t{Mcb{m->memory, static_cast<uint16_t>(Psp() - 1)}.Size()} * 16);
    fill(extra_, 0, 0x300 * 16);
  }

  std::vector<Block> Snapshot(bool whole = false) const {
    std::vector<Block> blocks;
    const uint16_t env = m->memory.Read16(FarPtr{Psp(), layout::kEnvSegment});
    for (const uint16_t seg : {Psp(), extra_, env}) {
      const auto mcb = static_cast<uint16_t>(seg - 1);
      Block b{mcb, std::vector<uint8_t>((Mcb{m->memory, mcb}.Size() + 1u) * 16)};
      for (size_t i = 0; i < b.bytes.size(); ++i)
        b.bytes[i] = m->memory.Read8(FarPtr{static_cast<uint16_t>(mcb + i / 16), static_cast<uint16_t>(i % 16)});
      // The switcher's working variables, written by the run before it swaps out.
      if (seg == Psp() && !whole)
        std::fill(b.bytes.begin() + 16 + layout::kSaveArea, b.bytes.begin() + 16 + layout::kImageEnd, 0);
      blocks.push_back(std::move(b));
    }
    return blocks;
  }

  uint8_t KindUsed() const {
    return SwapControl{m->memory, FarPtr{Psp(), layout::kSwapControlData}}.Kind();
  }
};

TEST_F(SwapMediumTest, MemoryComesBackByteForByteOnEveryMedium) {
  const struct {
    const char* name;
    std::map<std::string, std::string> settings;
    uint8_t kind;
    const char* swap_seen;  // what the program sees in the swap folder
  } cases[] = {
      {"EMS", {}, kSwapEms, ""},
      {"EMS 3.2", {{"EMS_VERSION", "3.2"}}, kSwapEms, ""},
      {"too little EMS gives way to XMS", {{"EMS", "16"}}, kSwapXms, ""},
      {"XMS", {{"EMS", "0"}}, kSwapXms, ""},
      {"file", {{"EMS", "0"}, {"XMS", "0"}}, kSwapFile, "unique"},
      {"remote file", {{"EMS", "0"}, {"XMS", "0"}, {"REMOTE", "C"}}, kSwapFile, "unique"},
      {"DOS 2 file", {{"EMS", "0"}, {"XMS", "0"}, {"DOS_VERSION", "2.11"}}, kSwapFile, "$$AAAAAA.AAA\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RestartWith(c.settings);
    FillMemory();
    // Big enough that loading it overwrites everything the switcher gave up.
    Child("rec", 0, "", false, 600 * 1024);
    const std::vector<Block> before = Snapshot();
    ASSERT_EQ(Run("REC.", "a b"), 0x0000);
    EXPECT_EQ(KindUsed(), c.kind);
    const std::vector<Block> after = Snapshot();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(after[i].mcb, before[i].mcb);
      EXPECT_EQ(FirstDifference(after[i], before[i]), -1) << "block at " << std::hex << before[i].mcb;
    }
    EXPECT_EQ(SeenArgs("rec"), (std::vector<std::string>{"a", "b"}));
    const std::string seen = Seen("rec", "swap");
    if (std::string_view(c.swap_seen) == "unique")
      EXPECT_EQ(seen.size(), 9u) << seen;  // eight characters made up by DOS
    else
      EXPECT_EQ(seen, c.swap_seen);
    EXPECT_EQ(Seen("rec", "modes"), c.kind == kSwapFile ? "600\n" : "");
    EXPECT_EQ(ListSwap(), "");
  }
}

// The run's own variables too: a second run of the same program writes the same values before
// it swaps out (the swap folder is named with its closing "\", so that no directory search
// records the folder's changing time), so the whole memory is the same after both.
TEST_F(SwapMediumTest, ASecondRunLeavesTheWholeMemoryAsTheFirstDid) {
  env["TMP"] = cwd_dos + "\\SWAP\\";
  // XMS, and the file of DOS 2 whose name is the same each time.
  for (const char* version : {"6.22", "2.11"}) {
    SCOPED_TRACE(version);
    RestartWith({{"EMS", "0"}, {"DOS_VERSION", version}, {"XMS", version[0] == '2' ? "0" : "4096"}});
    FillMemory();
    std::vector<Block> after[2];
    for (int run = 0; run < 2; ++run) {
      // Another image each time, so that memory left as the program's loading wrote it would
      // differ; the file's time and size, which the program's search records, stay the same.
      Child("rec", 0, "", false, 600 * 1024, run == 0 ? 'x' : 'y');
      const struct timeval times[2] = {{1000000000, 0}, {1000000000, 0}};
      ASSERT_EQ(::utimes((cwd + "/rec").c_str(), times), 0);
      ASSERT_EQ(Run("REC.", "x"), 0x0000);
      after[run] = Snapshot(true);
    }
    for (size_t i = 0; i < after[0].size(); ++i)
      EXPECT_EQ(FirstDifference(after[0][i], after[1][i]), -1) << "block at " << std::hex << after[0][i].mcb;
  }
}

TEST_F(SwapMediumTest, TheSwapFileGoesToTheFirstUsableOfTmpTempAndTheCurrentFolder) {
  ASSERT_EQ(::mkdir("temp", 0777), 0);
  ASSERT_EQ(::mkdir("readonly", 0555), 0);
  const std::string list = "for d in swap temp .; do /usr/bin/ls $d | /usr/bin/grep -cE '^[0-9A-F]{8}$'; done > rec.where";
  const struct {
    const char* name;
    std::optional<std::string> tmp, temp;
    const char* where;  // swap files seen in swap, temp and the current folder
  } cases[] = {
      {"TMP", cwd_dos + "\\SWAP", cwd_dos + "\\TEMP", "1\n0\n0\n"},
      {"TMP missing", cwd_dos + "\\NOWHERE", cwd_dos + "\\TEMP", "0\n1\n0\n"},
      {"TMP read-only", cwd_dos + "\\READONLY", cwd_dos + "\\TEMP", "0\n1\n0\n"},
      {"neither", cwd_dos + "\\NOWHERE", std::nullopt, "0\n0\n1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings = Settings();
    settings.Set("EMS", "0").Set("XMS", "0");
    env["TMP"] = c.tmp;
    env["TEMP"] = c.temp;
    s.reset();
    StartSwitcher();
    Child("rec", 0, list);
    ASSERT_EQ(Run("REC."), 0x0000);
    EXPECT_EQ(Seen("rec", "where"), c.where);
  }
}

// Two other blocks with a free gap between them: re-creating the second splits the free memory
// at its old place; the chain comes back as it was, gap included.
TEST_F(SwapMediumTest, OtherBlocksAroundAFreeGapComeBackAtTheirPlaces) {
  for (const char* ems : {"2048", "0"}) {
    SCOPED_TRACE(ems);
    RestartWith({{"EMS", ems}});
    auto allocate = [&](uint16_t paragraphs) {
      Registers r;
      r.ax = 0x4800;
      r.bx = paragraphs;
      m->Interrupt(0x21, r);
      EXPECT_FALSE(r.carry);
      return r.ax;
    };
    const uint16_t a = allocate(0x100);
    const uint16_t gap = allocate(0x80);
    const uint16_t b = allocate(0x200);
    m->memory.Fill(FarPtr{a, 0}, 0x1000, 0xA5);
    m->memory.Fill(FarPtr{b, 0}, 0x2000, 0x5B);
    Registers r;
    r.ax = 0x4900;
    r.es = gap;
    m->Interrupt(0x21, r);
    auto chain = [&] {
      std::vector<dos::McbInfo> blocks;
      EXPECT_EQ(m->kernel.blocks().Walk(blocks), 0);
      std::vector<std::array<uint16_t, 4>> plain;
      for (const auto& i : blocks) plain.push_back({i.segment, static_cast<uint16_t>(i.type), i.owner, i.size});
      return plain;
    };
    const auto before = chain();
    Child("rec", 0, "", false, 600 * 1024);
    ASSERT_EQ(Run("REC."), 0x0000);
    EXPECT_EQ(chain(), before);
    for (uint16_t i = 0; i < 0x1000; ++i) ASSERT_EQ(m->memory.Read8(FarPtr{a, i}), 0xA5) << i;
    for (uint16_t i = 0; i < 0x2000; ++i) ASSERT_EQ(m->memory.Read8(FarPtr{b, i}), 0x5B) << i;
  }
}

TEST_F(SwapMediumTest, Dos2TakesTheFirstFreeNameOfTheSeries) {
  settings.Set("EMS", "0").Set("XMS", "0").Set("DOS_VERSION", "2.11");
  test::WriteFile(cwd + "/swap/$$AAAAAA.AAA", "taken");
  StartSwitcher();
  Child("rec");
  ASSERT_EQ(Run("REC."), 0x0000);
  EXPECT_EQ(Seen("rec", "swap"), "$$AAAAAA.AAA\n$$AAAAAA.AAB\n");
  EXPECT_EQ(test::ReadFile(cwd + "/swap/$$AAAAAA.AAA"), "taken");
  EXPECT_EQ(ListSwap(), "$$AAAAAA.AAA ");
}

TEST_F(SwapMediumTest, HandlesFromFiveOnAreHiddenFromTheProgramAndOpenAfterwards) {
  StartSwitcher();
  test::WriteFile(cwd + "/data.txt", "0123456789");
  Registers r;
  r.ax = 0x3D00;
  r.ds = Psp();
  r.dx = layout::kScratch;
  m->memory.WriteBlock(FarPtr{Psp(), layout::kScratch}, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("DATA.TXT"), 9));
  ASSERT_TRUE(m->Interrupt(0x21, r));
  ASSERT_FALSE(r.carry);
  const uint16_t handle = r.ax;
  ASSERT_EQ(handle, 5);
  Child("rec", 0, "", false);
  ASSERT_EQ(Run("REC.", "<data.txt >out.txt"), 0x0000);
  // The standard handles, AUX and PRN; 5 is the listing's own.
  EXPECT_EQ(Seen("rec", "fds"), "0 1 2 3 4 5 ");

  r = Registers{};
  r.ax = 0x3F00;
  r.bx = handle;
  r.cx = 4;
  r.ds = Psp();
  r.dx = layout::kScratch;
  ASSERT_TRUE(m->Interrupt(0x21, r));
  ASSERT_FALSE(r.carry);
  EXPECT_EQ(r.ax, 4);
  EXPECT_EQ(m->memory.Read8(FarPtr{Psp(), layout::kScratch}), '0');
  // The redirection files and the duplicates are closed again: the next file gets handle 6.
  r = Registers{};
  r.ax = 0x3D00;
  r.ds = Psp();
  r.dx = 0x0100;
  m->memory.WriteBlock(FarPtr{Psp(), 0x0100}, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("DATA.TXT"), 9));
  ASSERT_TRUE(m->Interrupt(0x21, r));
  EXPECT_EQ(r.ax, 6);
}

TEST_F(SwapMediumTest, ResultsOfFailuresBeforeAndAfterTheSwap) {
  test::WriteFile(cwd + "/data.txt", "not a program");
  const struct {
    const char* name;
    std::map<std::string, std::string> settings;
    const char* program;
    const char* params;
    uint16_t result;
  } cases[] = {
      {"exit code", {}, "REC.", "", 0x0007},
      {"missing program", {}, "NOSUCH.EXE", "", 0x0200},
      {"wildcards", {}, "RE?.", "", 0x0203},
      {"directory only", {}, "SWAP\\", "", 0x0203},
      {"bad drive", {}, "Q:REC.", "", 0x0201},
      {"not executable", {}, "DATA.TXT", "", 0x030B},
      {"redirection syntax", {}, "REC.", "a >", 0x0600},
      {"missing input file", {}, "REC.", "<none.txt", 0x0602},
      {"no room for the file", {{"EMS", "0"}, {"XMS", "0"}, {"DISK_FULL_AFTER", "100"}}, "REC.", "", 0x0101},
      {"remote file is not extended", {{"EMS", "0"}, {"XMS", "0"}, {"DISK_FULL_AFTER", "100"}, {"REMOTE", "C"}},
       "REC.", "", 0x0502},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RestartWith(c.settings);
    Child("rec", 7);
    ::unlink((cwd + "/rec.args").c_str());
    EXPECT_EQ(Run(c.program, c.params), c.result);
    EXPECT_EQ(test::FileExists(cwd + "/rec.args"), c.result == 0x0007);
    EXPECT_EQ(ListSwap(), "");
  }
}

TEST_F(SwapMediumTest, AProgramEndedByASignalGivesTerminationType1) {
  StartSwitcher();
  Child("rec", 0, "kill -INT $$");
  EXPECT_EQ(Run("REC."), 0x0100);
}

TEST_F(SwapMediumTest, ACommandTailLongerThanDosTakesIsCut) {
  StartSwitcher();
  Child("rec");
  ASSERT_EQ(Run("REC.", std::string(130, 'a') + " >out.txt"), 0x0000);
  EXPECT_EQ(SeenArgs("rec"), std::vector<std::string>{std::string(126, 'a')});
  EXPECT_TRUE(test::FileExists(cwd + "/out.txt"));
}

TEST_F(SwapMediumTest, FatalPathsEndWith255AndLeaveNoSwapFile) {
  const struct {
    const char* name;
    std::map<std::string, std::string> settings;
  } cases[] = {
      {"program stays resident", {{"CHILD_RESIDENT", "1"}, {"EMS", "0"}, {"XMS", "0"}}},
      {"program stays resident, EMS", {{"CHILD_RESIDENT", "1"}}},
      {"swap file cannot be read", {{"FAIL_READ", "*"}, {"EMS", "0"}, {"XMS", "0"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RestartWith(c.settings);
    Child("rec");
    EXPECT_EQ(ExitCodeOf("REC."), 255);
    EXPECT_TRUE(test::FileExists(cwd + "/rec.args"));
    EXPECT_EQ(ListSwap(), "");
  }
}

}  // namespace
}  // namespace quirn::switcher
