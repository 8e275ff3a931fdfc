// The swap image as the writers lay it out, and the writer's failures.
#include <gtest/gtest.h>

#include "switch/image_layout.hpp"
#include "switch/swap_records.hpp"
#include "switch/prepare_swap.hpp"
#include "switch/write_swap_image.hpp"
#include "tests/switch/run_fixture.hpp"

namespace quirn::switcher {
namespace {

class SwapImageTest : public RunFixture {
 protected:
  // Settings go in before StartSwitcher because Start copies them into the machine it builds; a
  // later change reaches only the next machine.
  void SetUp() override {
    RunFixture::SetUp();
    // A file on a network drive is not extended in advance: its size is what was written.
    settings.Set("EMS", "0").Set("XMS", "0").Set("REMOTE", "C");
    StartSwitcher();
  }
  uint16_t Allocate(uint16_t paragraphs) {
    Registers r;
    r.ax = 0x4800;
    r.bx = paragraphs;
    m->Interrupt(0x21, r);
    EXPECT_FALSE(r.carry);
    return r.ax;
  }
  int Prepare() {
    return PrepareSwap(*s, ShortString(cwd_dos + "\\SWAP\\"),
                       kUseFile | kCreateUnique | kNoExtendRemote | kKeepEnvironment);
  }
  // Relies on the swap folder holding exactly one file with an eight-character name: ListSwap puts
  // a blank behind each name, and substr cuts it off.
  std::string SwapFile() const { return test::ReadFile(cwd + "/swap/" + ListSwap().substr(0, 8)); }
  uint16_t OwnSize() const { return Mcb{m->memory, static_cast<uint16_t>(Psp() - 1)}.Size(); }
};

// Reads a little-endian word: the bytes 34 12 give 0x1234. The casts to uint8_t keep a char of
// 0x80 or more from being sign-extended, which would set all the high bits of the result.
uint16_t Word(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

TEST_F(SwapImageTest, WithoutOtherBlocksTheImageIsTheOwnBlockBehindTheResidentArea) {
  ASSERT_EQ(Prepare(), kSwapFile);
  ASSERT_EQ(WriteSwapImage(*s), 0);
  const std::string image = SwapFile();
  // The first 89 paragraphs stay in memory, and 89 * 16 is 0x590, so byte 0 of the file is the
  // byte at offset 0x590 of the PSP's segment.
  ASSERT_EQ(image.size(), (OwnSize() - 89u) * 16);
  for (uint16_t i = 0; i < 64; ++i)
    EXPECT_EQ(static_cast<uint8_t>(image[i]), m->memory.Read8(FarPtr{Psp(), static_cast<uint16_t>(0x590 + i)}));
  ReleaseStorage(*s);
  EXPECT_EQ(ListSwap(), "");
}

TEST_F(SwapImageTest, EveryOtherBlockFollowsWithItsDescriptorAndItsMcb) {
  const uint16_t a = Allocate(0x10);
  const uint16_t b = Allocate(0x22);
  ASSERT_EQ(Prepare(), kSwapFile);
  ASSERT_EQ(WriteSwapImage(*s), 0);
  const std::string image = SwapFile();
  const size_t own = (OwnSize() - 89u) * 16;
  // Each other block adds its own size and two paragraphs, one for the descriptor and one for the
  // MCB: 18 + 36 = 54 paragraphs, or 864 bytes.
  ASSERT_EQ(image.size(), own + (0x10 + 2 + 0x22 + 2) * 16u);
  const struct {
    size_t at;
    uint16_t mcb, size, following;
  } descriptors[] = {{own, static_cast<uint16_t>(a - 1), 0x10, 1},
                     {own + (0x10 + 2) * 16u, static_cast<uint16_t>(b - 1), 0x22, 0}};
  for (const auto& d : descriptors) {
    EXPECT_EQ(Word(image, d.at + 0), d.mcb);
    EXPECT_EQ(Word(image, d.at + 2), d.size);
    EXPECT_EQ(Word(image, d.at + 4), 0);
    // One more than the block's size, since the MCB paragraph is stored with it.
    EXPECT_EQ(Word(image, d.at + 6), d.size + 1);
    EXPECT_EQ(Word(image, d.at + 8), d.following);
    EXPECT_EQ(image.substr(d.at + 10, 6), std::string(6, '\0'));
    EXPECT_EQ(image[d.at + 16], 'M');  // the block's own MCB comes first
    EXPECT_EQ(Word(image, d.at + 17), Psp());
  }
  ReleaseStorage(*s);
}

TEST_F(SwapImageTest, ALocalSwapFileIsExtendedToTheImageSizeBeforeAnythingIsWritten) {
  // The old switcher was built on the old machine, so it goes before StartSwitcher replaces that
  // machine.
  s.reset();
  settings.Set("REMOTE", "");
  StartSwitcher();
  Allocate(0x10);
  ASSERT_EQ(Prepare(), kSwapFile);
  EXPECT_EQ(SwapFile().size(), (OwnSize() - 89u + 0x10 + 2) * 16);
  ReleaseStorage(*s);
  EXPECT_EQ(ListSwap(), "");
}

TEST_F(SwapImageTest, AnOtherBlockThatIsGoneBeforeWritingGives0501) {
  const uint16_t a = Allocate(0x10);
  ASSERT_EQ(Prepare(), kSwapFile);
  // Offset 1 of an MCB holds the owner, and 0 there marks the block as free. The failed write
  // removes the swap file itself, so no ReleaseStorage follows.
  m->memory.Write16(FarPtr{static_cast<uint16_t>(a - 1), 1}, 0);  // freed behind the survey's back
  EXPECT_EQ(WriteSwapImage(*s), 0x0501);
  EXPECT_EQ(ListSwap(), "");
}

}  // namespace
}  // namespace quirn::switcher
