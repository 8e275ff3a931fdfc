/*
 * Calls the expanded memory driver through interrupt 67h and the extended memory driver through
 * its far entry point, the way a DOS program would, and checks the returned registers. Each test
 * starts a machine with its own memory settings, takes a handle, then moves bytes through the page
 * frame or with move records. Status codes come back in AH for expanded memory; for extended
 * memory AX is 1 or 0 and BL holds the error. Bytes are placed and read straight in the machine's
 * memory, so the data is checked apart from the drivers' own answers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform_exec/machine_fixture.hpp"

namespace quirn {
namespace {

struct ExpandedMemory : dos::MachineFixture {
  // AH selects the function and AL, where it is used, the window of the page frame. The call must
  // also be handled at all, so this helper does not suit a machine without the driver.
  Registers Ems(uint16_t ax, uint16_t bx = 0, uint16_t dx = 0) {
    Registers r;
    r.ax = ax;
    r.bx = bx;
    r.dx = dx;
    EXPECT_TRUE(m->Interrupt(0x67, r));
    return r;
  }
  // Programs detect the driver by its device header: the segment of the interrupt 67h vector holds
  // an eight-byte name at offset 10. Just the segment of the vector is used.
  std::string DriverName() {
    const FarPtr v = m->memory.Vector(0x67);
    std::string name;
    for (uint16_t i = 0; i < 8; ++i) name += static_cast<char>(m->memory.Read8(FarPtr{v.seg, static_cast<uint16_t>(10 + i)}));
    return name;
  }
  void Put(FarPtr p, const std::string& s) {
    m->memory.WriteBlock(p, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
  }
  std::string Get(FarPtr p, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>(m->memory.Read8(p + static_cast<uint16_t>(i)));
    return s;
  }
};

TEST_F(ExpandedMemory, DriverIsFoundByItsNameWithTheVersionSet) {
  struct Case {
    // The version is returned with one decimal digit in each half of AL, so "3.2" becomes 0x32.
    const char* version;
    uint8_t al;
  } cases[] = {{"4.0", 0x40}, {"3.2", 0x32}};
  for (const auto& c : cases) {
    Start(Settings().Set("EMS_VERSION", c.version));
    EXPECT_EQ(DriverName(), "EMMXXXX0");
    EXPECT_EQ(Ems(0x4000).ah(), 0);
    const Registers r = Ems(0x4600);
    EXPECT_EQ(r.ah(), 0);
    EXPECT_EQ(r.al(), c.al) << c.version;
    EXPECT_EQ(Ems(0x4100).bx, 0xE000);
  }
  Start(Settings().Set("EMS", "0"));
  EXPECT_NE(DriverName(), "EMMXXXX0");
  // Interrupt is called directly here because Ems would report the unhandled call as a failure.
  Registers r;
  r.ax = 0x4000;
  EXPECT_FALSE(m->Interrupt(0x67, r));
}

// A page is 16 KB, so 64 KB are 4 pages. The rows share one machine and depend on their order: 5
// is more than the total, 0 is refused, 3 leaves 1 free, 2 is more than what is free, and 1 takes
// the last.
TEST_F(ExpandedMemory, AllocationIsCountedInPagesOfTheSetSize) {
  Start(Settings().Set("EMS", "64"));
  Registers r = Ems(0x4200);
  EXPECT_EQ(r.bx, 4);
  EXPECT_EQ(r.dx, 4);
  struct Case {
    uint16_t pages;
    uint8_t status;
  } cases[] = {{5, 0x87}, {0, 0x89}, {3, 0x00}, {2, 0x88}, {1, 0x00}};
  for (const auto& c : cases) EXPECT_EQ(Ems(0x4300, c.pages).ah(), c.status) << c.pages;
  EXPECT_EQ(Ems(0x4200).bx, 0);
}

TEST_F(ExpandedMemory, MappedPagesShowTheirOwnBytesThroughTheFrame) {
  Start(Settings().Set("EMS", "256"));
  const uint16_t handle = Ems(0x4300, 3).dx;
  // Windows are 16 KB apart, which is 0x400 in segment units, so window 3 starts at 0xE000 + 3 *
  // 0x400 = 0xEC00.
  const FarPtr page0{0xE000, 0}, page3{0xEC00, 0};
  ASSERT_EQ(Ems(0x4400, 0, handle).ah(), 0);
  // Offset 0x3FF0 is in the last 16 bytes of the window, so a swap that copied less than a whole
  // page would lose this text.
  Put(page0 + 0x3FF0, "logical zero");
  ASSERT_EQ(Ems(0x4400, 1, handle).ah(), 0);
  EXPECT_EQ(Get(page0 + 0x3FF0, 12), std::string(12, '\0')) << "a fresh page";
  Put(page0, "logical one");
  ASSERT_EQ(Ems(0x4400, 0, handle).ah(), 0);
  EXPECT_EQ(Get(page0 + 0x3FF0, 12), "logical zero");
  ASSERT_EQ(Ems(0x4400, 0xFFFF, handle).ah(), 0) << "unmap";
  ASSERT_EQ(Ems(0x4403, 1, handle).ah(), 0);
  EXPECT_EQ(Get(page3, 11), "logical one");

  // A handle with 3 pages has logical pages 0 to 2, and the frame has windows 0 to 3, so 3 and 4
  // are the first values out of range. 0x77 was never handed out.
  EXPECT_EQ(Ems(0x4400, 3, handle).ah(), 0x8A);
  EXPECT_EQ(Ems(0x4404, 0, handle).ah(), 0x8B);
  EXPECT_EQ(Ems(0x4400, 0, 0x77).ah(), 0x83);
  // The handle is released while its page is still mapped in window 3. All 256 / 16 = 16 pages
  // must be free again afterwards.
  ASSERT_EQ(Ems(0x4500, 0, handle).ah(), 0);
  EXPECT_EQ(Ems(0x4500, 0, handle).ah(), 0x83);
  EXPECT_EQ(Ems(0x4200).bx, 16);
}

// If windows hold copies of a page, unmapping one must not write stale bytes over newer ones. In
// the last case window 0 still had "old" when "new" was written through window 2, and unmapping
// window 0 later must not bring "old" back.
TEST_F(ExpandedMemory, APageInTwoWindowsKeepsTheWritesMadeThroughEither) {
  // One logical page in windows 0 and 1; steps write through a window or map/unmap one, and
  // at the end the page, mapped alone into window 2, holds the last write to each byte.
  struct Step {
    char op;  // 'w' write (a '.' leaves its byte alone), 'm' map the page, 'u' unmap
    uint8_t window;
    const char* text;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    const char* page;
  } cases[] = {
      {"written through the first, second unmapped last", {{'w', 0, "first"}, {'u', 0, ""}, {'u', 1, ""}}, "first"},
      {"written through the second, first unmapped last", {{'w', 1, "second"}, {'u', 1, ""}, {'u', 0, ""}}, "second"},
      {"both written, different bytes", {{'w', 0, "ab"}, {'w', 1, "..cd"}, {'u', 0, ""}, {'u', 1, ""}}, "abcd"},
      {"a third window between two writes",
       {{'w', 0, "old"}, {'m', 2, ""}, {'w', 2, "new"}, {'u', 2, ""}, {'u', 0, ""}, {'u', 1, ""}},
       "new"},
  };
  for (const auto& c : cases) {
    // A new machine for each case gives an empty page and no windows left mapped from the case
    // before.
    Start(Settings().Set("EMS", "64"));
    const uint16_t handle = Ems(0x4300, 1).dx;
    const auto window = [](uint8_t w) { return FarPtr{static_cast<uint16_t>(0xE000 + w * 0x400), 0}; };
    ASSERT_EQ(Ems(0x4400, 0, handle).ah(), 0);
    ASSERT_EQ(Ems(0x4401, 0, handle).ah(), 0);
    for (const Step& s : c.steps) {
      if (s.op == 'w') {
        const std::string text = s.text;
        for (size_t i = 0; i < text.size(); ++i)
          if (text[i] != '.') m->memory.Write8(window(s.window) + static_cast<uint16_t>(i), static_cast<uint8_t>(text[i]));
      } else {
        // The window goes into AL, and BX is logical page 0 to map or 0xFFFF to unmap.
        ASSERT_EQ(Ems(static_cast<uint16_t>(0x4400 | s.window), s.op == 'm' ? 0 : 0xFFFF, handle).ah(), 0);
      }
    }
    ASSERT_EQ(Ems(0x4402, 0, handle).ah(), 0);
    EXPECT_EQ(Get(window(2), std::char_traits<char>::length(c.page)), c.page) << c.what;
  }
}

// Find must succeed after Start and before Xms or Move, since both call the entry address it
// stores.
struct ExtendedMemory : ExpandedMemory {
  FarPtr entry{};
  bool Find() {
    Registers r;
    // Interrupt 2Fh with AX 4300h answers AL 80h when the driver is there; 4310h then gives its
    // entry point in ES:BX.
    r.ax = 0x4300;
    m->Interrupt(0x2F, r);
    if (r.al() != 0x80) return false;
    r.ax = 0x4310;
    m->Interrupt(0x2F, r);
    entry = FarPtr{r.es, r.bx};
    return true;
  }
  Registers Xms(uint16_t ax, uint16_t dx = 0, uint16_t si = 0) {
    Registers r;
    r.ax = ax;
    r.dx = dx;
    // DS is set on each call because the move function reads its record from DS:SI.
    r.ds = scratch;
    r.si = si;
    EXPECT_TRUE(m->CallFar(entry, r));
    return r;
  }
  // A move record at scratch:0x40.
  Registers Move(uint32_t length, uint16_t src, uint32_t src_off, uint16_t dst, uint32_t dst_off) {
    // The record is 16 bytes: length at 0, source handle at 4 and offset at 6, destination handle
    // at 10 and offset at 12. Handle 0 means conventional memory, and its offset is then a packed
    // far pointer.
    const FarPtr rec{scratch, 0x40};
    m->memory.Write32(rec, length);
    m->memory.Write16(rec + 4, src);
    m->memory.Write32(rec + 6, src_off);
    m->memory.Write16(rec + 10, dst);
    m->memory.Write32(rec + 12, dst_off);
    return Xms(0x0B00, 0, 0x40);
  }
};

TEST_F(ExtendedMemory, PresentOnlyWithASize) {
  Start(Settings().Set("XMS", "0"));
  EXPECT_FALSE(Find());
  Start();
  ASSERT_TRUE(Find());
  EXPECT_EQ(Xms(0x0000).ax, 0x0300);
}

TEST_F(ExtendedMemory, MovesCarryTheRightBytesBetweenConventionalAndExtendedMemory) {
  Start(Settings().Set("XMS", "64"));
  ASSERT_TRUE(Find());
  Registers r = Xms(0x0900, 16);
  ASSERT_EQ(r.ax, 1);
  const uint16_t handle = r.dx;
  // Sizes are in KB: 16 of the 64 are taken and 48 remain, so the request for 100 below fails with
  // A0h.
  EXPECT_EQ(Xms(0x0800).ax, 48);
  r = Xms(0x0900, 100);
  EXPECT_EQ(r.ax, 0);
  EXPECT_EQ(r.bx & 0xFF, 0xA0);
  EXPECT_EQ(Xms(0x0E00, handle).dx, 16);

  // Out to the block at offset 1000, across to 9000 inside it, back to another segment.
  const FarPtr from{static_cast<uint16_t>(scratch + 0x10), 0x0FF8}, to{static_cast<uint16_t>(scratch + 0x40), 2};
  Put(from, "sixteen bytes!!!");
  ASSERT_EQ(Move(16, 0, from.Packed(), handle, 1000).ax, 1);
  ASSERT_EQ(Move(16, handle, 1000, handle, 9000).ax, 1);
  ASSERT_EQ(Move(16, handle, 9000, 0, to.Packed()).ax, 1);
  EXPECT_EQ(Get(to, 16), "sixteen bytes!!!");
  EXPECT_EQ(Get(to + 16, 1), std::string(1, '\0')) << "nothing beyond the length";

  // Each row breaks one rule of a move. The block is 16384 bytes long, so 16 bytes at offset 16376
  // would end at 16392, 8 past its end. Handle 9 was not handed out, and the codes tell a bad
  // source from a bad destination.
  struct Case {
    const char* what;
    uint32_t length;
    uint16_t src;
    uint32_t src_off;
    uint16_t dst;
    uint32_t dst_off;
    uint8_t error;
  } cases[] = {
      {"odd length", 15, 0, from.Packed(), handle, 0, 0xA7},
      {"past the block", 16, 0, from.Packed(), handle, 16 * 1024 - 8, 0xA6},
      {"unknown destination", 16, 0, from.Packed(), 9, 0, 0xA5},
      {"unknown source", 16, 9, 0, handle, 0, 0xA3},
      {"source past the block", 16, handle, 16 * 1024, 0, to.Packed(), 0xA4},
  };
  for (const auto& c : cases) {
    r = Move(c.length, c.src, c.src_off, c.dst, c.dst_off);
    EXPECT_EQ(r.ax, 0) << c.what;
    EXPECT_EQ(r.bx & 0xFF, c.error) << c.what;
  }
  ASSERT_EQ(Xms(0x0A00, handle).ax, 1);
  // A freed handle must be refused, and its 16 KB must be back in the free total.
  r = Xms(0x0E00, handle);
  EXPECT_EQ(r.ax, 0);
  EXPECT_EQ(r.bx & 0xFF, 0xA2);
  EXPECT_EQ(Xms(0x0800).ax, 64);
}

}  // namespace
}  // namespace quirn
