#include <gtest/gtest.h>

#include "platform/machine.hpp"

namespace quirn {
namespace {

TEST(Memory, WordAtSegmentEndWrapsWithinTheSegment) {
  Memory mem;
  mem.Write16(FarPtr{0x2000, 0xFFFF}, 0xBEEF);
  EXPECT_EQ(mem.Read8(FarPtr{0x2000, 0xFFFF}), 0xEF);
  EXPECT_EQ(mem.Read8(FarPtr{0x2000, 0x0000}), 0xBE);  // not 0x2000:0x10000 = 3000:0000
  EXPECT_EQ(mem.Read8(FarPtr{0x3000, 0x0000}), 0x00);
}

TEST(Memory, LinearAddressWrapsAtOneMebibyte) {
  EXPECT_EQ((FarPtr{0xFFFF, 0x0010}.Linear()), 0u);
  EXPECT_EQ((FarPtr{0xB800, 0x0002}.Linear()), 0xB8002u);
  Memory mem;
  mem.Write8(FarPtr{0xFFFF, 0x0010}, 0x5A);
  EXPECT_EQ(mem.Read8(FarPtr{0, 0}), 0x5A);
}

TEST(Memory, DifferentSegmentOffsetPairsAlias) {
  Memory mem;
  mem.Write32(FarPtr{0x1234, 0x0005}, 0x11223344);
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
  EXPECT_EQ(mem.Read16(FarPtr{0, 0x84}), cb.off);  // offset first, then segment
  EXPECT_EQ(mem.Read16(FarPtr{0, 0x86}), cb.seg);
  Registers r;
  EXPECT_TRUE(m.Interrupt(0x21, r));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(r.al(), 0x42);
  EXPECT_FALSE(table.Invoke(FarPtr{0xF000, 0x0FFF}, m, r));
  EXPECT_FALSE(table.Invoke(FarPtr{0x1234, 0x1000}, m, r));
  mem.SetVector(0x22, FarPtr{0x1234, 0x1000});
  EXPECT_FALSE(m.Interrupt(0x22, r));
}

}  // namespace
}  // namespace quirn
