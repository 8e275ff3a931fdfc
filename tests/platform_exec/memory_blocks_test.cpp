#include <gtest/gtest.h>

#include <vector>

#include "platform/dos/dos_kernel.hpp"
#include "platform/dos/mcb_chain.hpp"
#include "tests/platform_exec/machine_fixture.hpp"

namespace quirn::dos {
namespace {

struct MemoryBlocks : MachineFixture {
  // The chain from the segment before the list of lists, checked as a program would walk it:
  // "M" blocks, one "Z" at the top of conventional memory, each MCB right behind its block.
  std::vector<McbInfo> Walk() {
    Registers r;
    r.set_ah(0x52);
    EXPECT_TRUE(Dos(r));
    uint16_t seg = m->memory.Read16(FarPtr{r.es, static_cast<uint16_t>(r.bx - 2)});
    std::vector<McbInfo> blocks;
    for (int guard = 0; guard < 1000; ++guard) {
      const FarPtr p{seg, 0};
      const McbInfo b{seg, static_cast<char>(m->memory.Read8(p)), m->memory.Read16(p + 1), m->memory.Read16(p + 3)};
      EXPECT_TRUE(b.type == 'M' || b.type == 'Z') << "type at " << seg;
      blocks.push_back(b);
      if (b.type != 'M') break;
      seg = static_cast<uint16_t>(seg + b.size + 1);
    }
    EXPECT_EQ(blocks.back().type, 'Z');
    EXPECT_EQ(blocks.back().segment + blocks.back().size + 1, DosKernel::kTopOfMemory);
    return blocks;
  }
  const McbInfo* BlockAt(const std::vector<McbInfo>& blocks, uint16_t segment) {
    for (const McbInfo& b : blocks)
      if (b.segment + 1 == segment) return &b;
    return nullptr;
  }
};

TEST_F(MemoryBlocks, StartUpLeavesEnvironmentProgramAndFreeMemoryInTheChain) {
  Start({}, 0x0900);
  const uint16_t psp = m->runtime.PspSegment();
  const auto blocks = Walk();
  ASSERT_GE(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].segment + 1, m->runtime.EnvSegment());
  EXPECT_EQ(blocks[0].owner, psp);
  EXPECT_EQ(blocks[1].segment + 1, psp);
  EXPECT_EQ(blocks[1].owner, psp);
  EXPECT_EQ(blocks[1].size, 0x0900);
  EXPECT_EQ(m->memory.Read8(FarPtr{blocks[1].segment, 8}), 'P');  // the program's name, "PROG"
  EXPECT_EQ(blocks.back().owner, McbChain::kFree);

  const FarPtr p{psp, 0};
  EXPECT_EQ(m->memory.Read16(p + Psp::kInt20), 0x20CD);
  EXPECT_EQ(m->memory.Read16(p + Psp::kTopOfMemory), psp + 0x0900);
  for (uint16_t h = 0; h < 20; ++h)
    EXPECT_EQ(m->memory.Read8(p + static_cast<uint16_t>(Psp::kHandleTable + h)), h < 5 ? h : 0xFF) << h;
  EXPECT_EQ(m->memory.Read16(p + Psp::kHandleCount), 20);
  EXPECT_EQ(m->memory.Read32(p + Psp::kHandlePointer), FarPtr(psp, Psp::kHandleTable).Packed());
  EXPECT_EQ(m->memory.Read8(p + Psp::kFcb1 + 1), ' ');
  EXPECT_EQ(m->memory.Read8(p + Psp::kCommandTail + 1), 0x0D);
  Registers r;
  r.set_ah(0x62);
  ASSERT_TRUE(Dos(r));
  EXPECT_EQ(r.bx, psp);
}

TEST_F(MemoryBlocks, AllocateResizeAndFreeKeepTheChainValid) {
  Start();
  auto alloc = [&](uint16_t paragraphs) {
    Registers r = Call(0x4800, paragraphs);
    EXPECT_FALSE(r.carry) << paragraphs;
    return r.ax;
  };
  const uint16_t a = alloc(0x100), b = alloc(0x200), c = alloc(0x100);
  EXPECT_EQ(b, a + 0x101);
  EXPECT_EQ(c, b + 0x201);
  Walk();

  Registers r;
  r.set_ah(0x49);
  r.es = b;
  ASSERT_TRUE(Dos(r));
  const uint16_t d = alloc(0x80);
  EXPECT_EQ(d, b) << "first fit takes the freed hole";
  auto blocks = Walk();
  ASSERT_NE(BlockAt(blocks, static_cast<uint16_t>(d + 0x81)), nullptr) << "the rest of the hole is a block of its own";
  EXPECT_EQ(BlockAt(blocks, static_cast<uint16_t>(d + 0x81))->size, 0x200 - 0x80 - 1);

  // Growing A is blocked by D; with D freed, the two free pieces merge behind A.
  r = Registers{};
  r.set_ah(0x4A);
  r.es = a;
  r.bx = 0x200;
  EXPECT_FALSE(Dos(r));
  EXPECT_EQ(r.ax, kInsufficientMemory);
  EXPECT_EQ(r.bx, 0x100);
  r = Registers{};
  r.set_ah(0x49);
  r.es = d;
  ASSERT_TRUE(Dos(r));
  r = Registers{};
  r.set_ah(0x4A);
  r.es = a;
  r.bx = 0x302;
  EXPECT_FALSE(Dos(r));
  EXPECT_EQ(r.bx, 0x301);
  r = Registers{};
  r.set_ah(0x4A);
  r.es = a;
  r.bx = 0x301;
  EXPECT_TRUE(Dos(r));
  blocks = Walk();
  EXPECT_EQ(BlockAt(blocks, a)->size, 0x301);
  EXPECT_EQ(BlockAt(blocks, c)->owner, m->runtime.PspSegment());

  // Shrinking hands the rest back as a free block that the next request can take.
  r = Registers{};
  r.set_ah(0x4A);
  r.es = a;
  r.bx = 0x10;
  EXPECT_TRUE(Dos(r));
  EXPECT_EQ(alloc(0x20), a + 0x11);
  Walk();
}

TEST_F(MemoryBlocks, FailuresReportTheLargestBlockAndRejectForeignSegments) {
  Start();
  Registers r = Call(0x4800, 0xFFFF);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, kInsufficientMemory);
  const uint16_t largest = r.bx;
  EXPECT_GT(largest, 0x1000);
  r = Call(0x4800, largest);
  EXPECT_FALSE(r.carry);
  r = Call(0x4800, 1);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.bx, 0);

  for (const uint16_t bad : {uint16_t{0x1234}, uint16_t{0}, static_cast<uint16_t>(scratch + 1)}) {
    r = Registers{};
    r.set_ah(0x49);
    r.es = bad;
    EXPECT_FALSE(Dos(r)) << bad;
    EXPECT_EQ(r.ax, kInvalidBlock) << bad;
  }
  // A damaged type byte is reported, not walked past.
  m->memory.Write8(FarPtr{static_cast<uint16_t>(scratch - 1), 0}, 'X');
  r = Call(0x4800, 1);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, kArenaTrashed);
}

TEST_F(MemoryBlocks, HandlesAreFoundThroughTheTableThePspPointsAt) {
  Start();
  test::WriteFile(Host("a.txt"), "abc");
  const uint16_t h = OpenFile("A.TXT", 0x3D02);
  EXPECT_EQ(h, 5);
  const FarPtr psp{m->runtime.PspSegment(), 0};
  const uint8_t entry = m->memory.Read8(psp + static_cast<uint16_t>(Psp::kHandleTable + 5));
  EXPECT_NE(entry, 0xFF);
  // A duplicate names the same system file entry.
  Registers r = Call(0x4500, h);
  ASSERT_FALSE(r.carry);
  EXPECT_EQ(m->memory.Read8(psp + static_cast<uint16_t>(Psp::kHandleTable + r.ax)), entry);

  // The table moved elsewhere (as a program may do) serves the handles from there.
  const FarPtr table{scratch, 0x400};
  for (uint16_t i = 0; i < 20; ++i)
    m->memory.Write8(table + i, m->memory.Read8(psp + static_cast<uint16_t>(Psp::kHandleTable + i)));
  m->memory.Write32(psp + Psp::kHandlePointer, table.Packed());
  m->memory.Write8(psp + static_cast<uint16_t>(Psp::kHandleTable + 5), 0xFF);
  EXPECT_EQ(WriteHandle(5, "xy"), 2);
  // An entry marked FFh is no handle at all.
  m->memory.Write8(table + 5, 0xFF);
  EXPECT_EQ(WriteHandle(5, "z"), 0xFFFF);
  r = Call(0x3E00, 5);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, kInvalidHandle);
}

}  // namespace
}  // namespace quirn::dos
