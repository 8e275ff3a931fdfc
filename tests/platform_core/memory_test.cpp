/*
 * Pins down how segment:offset pairs become bytes in the emulated memory, where both the offset
 * and the 1 MiB address space wrap around. Single bytes, words, blocks and linear copies must
 * agree on this, so the tests write through one form and read through another. The interrupt test
 * shows how a vector stored in that memory leads to a registered C++ callback.
 */
#include <gtest/gtest.h>

#include "platform/machine.hpp"

namespace quirn {
namespace {

TEST(Memory, WordAtSegmentEndWrapsWithinTheSegment) {
  Memory mem;
  // The low byte goes first: EF lands at offset FFFF, and BE wraps to offset 0 of the same
  // segment.
  mem.Write16(FarPtr{0x2000, 0xFFFF}, 0xBEEF);
  EXPECT_EQ(mem.Read8(FarPtr{0x2000, 0xFFFF}), 0xEF);
  EXPECT_EQ(mem.Read8(FarPtr{0x2000, 0x0000}), 0xBE);  // not 0x2000:0x10000 = 3000:0000
  EXPECT_EQ(mem.Read8(FarPtr{0x3000, 0x0000}), 0x00);
}

TEST(Memory, LinearAddressWrapsAtOneMebibyte) {
  // 0xFFFF0 + 0x10 is 0x100000, one past the last address, so it wraps to 0.
  EXPECT_EQ((FarPtr{0xFFFF, 0x0010}.Linear()), 0u);
  EXPECT_EQ((FarPtr{0xB800, 0x0002}.Linear()), 0xB8002u);
  Memory mem;
  mem.Write8(FarPtr{0xFFFF, 0x0010}, 0x5A);
  EXPECT_EQ(mem.Read8(FarPtr{0, 0}), 0x5A);
}

TEST(Memory, BlockCopiesWrapLikeSingleBytes) {
  // Where each of the four bytes written from a start lands.
  struct Case {
    const char* what;
    FarPtr start;
    uint32_t expected[4];
  } cases[] = {
      {"inside a segment", {0x2000, 0x0010}, {0x20010, 0x20011, 0x20012, 0x20013}},
      {"offset wraps in its segment", {0x2000, 0xFFFE}, {0x2FFFE, 0x2FFFF, 0x20000, 0x20001}},
      {"past 1 MiB to 0", {0xFFFF, 0x000E}, {0xFFFFE, 0xFFFFF, 0x00000, 0x00001}},
  };
  const uint8_t bytes[4] = {1, 2, 3, 4};
  for (const auto& c : cases) {
    Memory mem;
    mem.WriteBlock(c.start, bytes);
    uint8_t back[4] = {};
    mem.ReadBlock(c.start, back);
    for (int i = 0; i < 4; ++i) {
      const uint32_t a = c.expected[i];
      // Splitting the linear address this way keeps the offset below 16, so this check never wraps
      // itself: 0x2FFFE is read as 2FFF:000E.
      EXPECT_EQ(mem.Read8(FarPtr{static_cast<uint16_t>(a >> 4), static_cast<uint16_t>(a & 0xF)}), bytes[i]) << c.what;
      EXPECT_EQ(back[i], bytes[i]) << c.what;
    }
  }
  Memory mem;
  mem.WriteLinear(0xFFFFE, bytes);
  // The fourth byte goes to 0xFFFFE + 3 = 0x100001, which wraps to address 1.
  EXPECT_EQ(mem.Read8(FarPtr{0, 1}), 4) << "linear copies wrap at 1 MiB";
  uint8_t back[4] = {};
  mem.ReadLinear(0xFFFFE, back);
  EXPECT_EQ(back[3], 4);
}

TEST(Memory, DifferentSegmentOffsetPairsAlias) {
  Memory mem;
  mem.Write32(FarPtr{0x1234, 0x0005}, 0x11223344);
  // 0x12340 + 0x0005 and 0x10000 + 0x2345 are both 0x12345.
  EXPECT_EQ(mem.Read32(FarPtr{0x1000, 0x2345}), 0x11223344u);
}

TEST(Interrupts, VectorNamingACallbackRunsIt) {
  StringOutputSink out;
  MachineOptions o;
  o.console = &out;
  Machine m(std::move(o));
  Memory& mem = m.memory;
  CallbackTable& table = m.callbacks;
  int calls = 0;
  const FarPtr cb = table.Register([&](Machine&, Registers& r) {
    ++calls;
    r.set_al(0x42);
  });
  mem.SetVector(0x21, cb);
  // A vector takes four bytes, so number 0x21 sits at 0x21 * 4 = 0x84.
  EXPECT_EQ(mem.Read16(FarPtr{0, 0x84}), cb.off);  // offset first, then segment
  EXPECT_EQ(mem.Read16(FarPtr{0, 0x86}), cb.seg);
  Registers r;
  EXPECT_TRUE(m.Interrupt(0x21, r));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(r.al(), 0x42);
  // Register gave out neither address, so Invoke refuses them, and Interrupt reports the same
  // refusal for a vector that names one.
  EXPECT_FALSE(table.Invoke(FarPtr{0xF000, 0x0FFF}, m, r));
  EXPECT_FALSE(table.Invoke(FarPtr{0x1234, 0x1000}, m, r));
  mem.SetVector(0x22, FarPtr{0x1234, 0x1000});
  EXPECT_FALSE(m.Interrupt(0x22, r));
}

TEST(Memory, CountsTheBytesWrittenToTheColourTextBuffer) {
  Memory mem;
  const uint64_t start = mem.TextBufferWrites();
  mem.Write8(FarPtr{0xB7FF, 0x000F}, 1);  // B7FFFh, just below
  mem.Write8(FarPtr{0xC000, 0x0000}, 1);  // C0000h, just above
  mem.Write16(FarPtr{0xB000, 0x8000}, 0x0720);  // B8000h by another segment
  mem.Write8(FarPtr{0xB800, 0x7FFF}, 0x20);    // BFFFFh, the last byte
  mem.Fill(FarPtr{0xB800, 0x0100}, 10, 0x20);
  // The two neighbours add nothing, the word adds 2, the last byte 1 and the fill 10.
  EXPECT_EQ(mem.TextBufferWrites() - start, 2u + 1u + 10u);
}

}  // namespace
}  // namespace quirn
