/*
 * Exercises the INT 33h mouse driver from both ends: programs call it through registers, while the
 * host side feeds in moves and button changes. Host events are taken up when the machine idles
 * with interrupts enabled; after that they show in the driver's answers, in the text cells at
 * B800h and in calls to an installed event routine. The fixture records those calls so that a test
 * can check them afterwards. Most tests begin with function 00h, which puts the driver into a
 * known state.
 */
#include "tests/platform_input/input_fixture.hpp"
#include "platform/drivers/mouse_driver.hpp"

namespace quirn::test {
namespace {

struct Mouse : InputFixture {
  Registers Call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, uint16_t es = 0) {
    Registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.es = es;
    EXPECT_TRUE(m().Interrupt(0x33, r));
    return r;
  }
  // Two bytes per cell and 80 cells per row: column 40 of row 12 lies at (12 * 80 + 40) * 2 =
  // 2000.
  uint16_t Cell(int column, int row) { return m().memory.Read16(FarPtr{0xB800, static_cast<uint16_t>((row * 80 + column) * 2)}); }
  void SetCell(int column, int row, uint16_t v) {
    m().memory.Write16(FarPtr{0xB800, static_cast<uint16_t>((row * 80 + column) * 2)}, v);
  }
  // The registers as the event routine received them. SI and DI are signed because motion to the
  // left or upwards counts negative.
  struct Call_ {
    uint16_t ax, bx, cx, dx;
    int16_t si, di;
    bool interrupts;
  };
  std::vector<Call_> calls;
  // Function 0Ch takes the condition mask in CX and the routine's address in ES:DX. The callback
  // stores into the fixture, so the record outlives this call.
  void InstallRoutine(uint16_t mask) {
    const FarPtr routine = m().callbacks.Register([this](Machine& mm, Registers& r) {
      calls.push_back({r.ax, r.bx, r.cx, r.dx, static_cast<int16_t>(r.si), static_cast<int16_t>(r.di), mm.InterruptsEnabled()});
    });
    Call(0x0C, 0, mask, routine.off, routine.seg);
  }
};

TEST_F(Mouse, ResetReportsPresenceAndButtons) {
  struct Case {
    const char* setting;
    uint16_t ax, bx;
  };
  // The null setting leaves MOUSE unset, which has to give the same two-button mouse as "2". With
  // "0" there is no driver to report, and AX stays 0.
  const Case cases[] = {{nullptr, 0xFFFF, 2}, {"2", 0xFFFF, 2}, {"3", 0xFFFF, 3}, {"0", 0x0000, 0}};
  for (const auto& c : cases) {
    Settings s;
    if (c.setting) s.Set("MOUSE", c.setting);
    machine = MakeMachine(s);
    const Registers r = Call(0x00);
    EXPECT_EQ(r.ax, c.ax) << (c.setting ? c.setting : "default");
    EXPECT_EQ(r.bx, c.bx) << (c.setting ? c.setting : "default");
  }
}

TEST_F(Mouse, PositionStartsInTheMiddleAndStaysInsideTheRanges) {
  Call(0x00);
  Registers r = Call(0x03);
  EXPECT_EQ(r.cx, 320);
  EXPECT_EQ(r.dx, 100);
  // FFFFh is taken as -1, so it is held at the top edge, 0, rather than at the bottom one.
  Call(0x04, 0, 700, 0xFFFF);  // beyond the right, above the top
  r = Call(0x03);
  EXPECT_EQ(r.cx, 639);
  EXPECT_EQ(r.dx, 0);
  Call(0x07, 0, 400, 100);  // given the wrong way round
  // Setting a range pulls the pointer in at once: 639 becomes 400 under the swapped range 100 to
  // 400, and 0 becomes 50 under 50 to 60.
  Call(0x08, 0, 50, 60);
  r = Call(0x03);
  EXPECT_EQ(r.cx, 400);
  EXPECT_EQ(r.dx, 50);
  Call(0x04, 0, 0, 1000);
  r = Call(0x03);
  EXPECT_EQ(r.cx, 100);
  EXPECT_EQ(r.dx, 60);
}

TEST_F(Mouse, CursorInvertsTheCellUnderThePointerWhileShown) {
  Call(0x00);
  // The reset pointer at 320, 100 lies in cell 40, 12, with 8 pixels per cell each way. 17h XOR
  // 77h is 60h, and 07h XOR 77h is 70h; leaving the cell or hiding the cursor must bring the old
  // attribute back.
  SetCell(40, 12, 0x1741);
  SetCell(10, 3, 0x0742);
  Call(0x01);
  EXPECT_EQ(Cell(40, 12), 0x6041);  // attribute XOR 77h, character kept
  Call(0x04, 0, 87, 31);            // cell 10, 3
  EXPECT_EQ(Cell(40, 12), 0x1741);
  EXPECT_EQ(Cell(10, 3), 0x7042);
  Call(0x02);
  Call(0x02);
  EXPECT_EQ(Cell(10, 3), 0x0742);
  Call(0x01);  // hidden twice, shown once: still hidden
  EXPECT_EQ(Cell(10, 3), 0x0742);
  Call(0x01);
  EXPECT_EQ(Cell(10, 3), 0x7042);
  Call(0x00);  // reset hides it
  EXPECT_EQ(Cell(10, 3), 0x0742);
}

TEST_F(Mouse, EventRoutineGetsTheConditionsOfItsMaskWithInterruptsOff) {
  Call(0x00);
  InstallRoutine(0x02 | 0x04);  // left pressed, left released
  // The move is a condition outside the mask too, so of the four host events just two reach the
  // routine.
  m().mouse.HostMoveTo(100, 50);
  m().mouse.HostButton(0, true);
  m().Idle();
  m().mouse.HostButton(1, true);  // right: not in the mask
  m().mouse.HostButton(0, false);
  m().Idle();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].ax, 0x02);
  EXPECT_EQ(calls[0].bx, 0x01);
  EXPECT_EQ(calls[0].cx, 100);
  EXPECT_EQ(calls[0].dx, 50);
  EXPECT_FALSE(calls[0].interrupts);
  EXPECT_EQ(calls[1].ax, 0x04);
  EXPECT_EQ(calls[1].bx, 0x02);  // the right button is down by now
  EXPECT_TRUE(m().InterruptsEnabled());
}

TEST_F(Mouse, MotionInMickeysMovesByTheRatioAndReportsThem) {
  Call(0x00);
  InstallRoutine(0x01);
  m().mouse.HostMove(16, 32);  // 8 mickeys per 8 pixels across, 16 down
  m().Idle();
  ASSERT_EQ(calls.size(), 1u);
  // Across, 16 mickeys are 16 pixels: 320 + 16 = 336. Down, 32 mickeys are 16 pixels: 100 + 16 =
  // 116. SI, DI and function 0Bh give the raw mickeys, and 0Bh clears its counts when read.
  EXPECT_EQ(calls[0].cx, 336);
  EXPECT_EQ(calls[0].dx, 116);
  EXPECT_EQ(calls[0].si, 16);
  EXPECT_EQ(calls[0].di, 32);
  const Registers r = Call(0x0B);
  EXPECT_EQ(r.cx, 16);
  EXPECT_EQ(r.dx, 32);
  EXPECT_EQ(Call(0x0B).cx, 0);
}

TEST_F(Mouse, CliHoldsEventsUntilSti) {
  Call(0x00);
  InstallRoutine(0x7F);
  m().Cli();
  m().mouse.HostButton(0, true);
  m().Idle();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Call(0x03).bx, 0);  // the driver has not seen it either
  m().Sti();
  m().Idle();
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Mouse, PressAndReleaseCounts) {
  Call(0x00);
  // Nine host events wait for a single Idle, so none may be lost or merged. The position returned
  // is that of the last press, 8 * 2 = 16.
  for (int i = 0; i < 3; ++i) {
    m().mouse.HostMoveTo(8 * i, 16);
    m().mouse.HostButton(1, true);
    m().mouse.HostButton(1, false);
  }
  m().Idle();
  Registers r = Call(0x05, 1);
  EXPECT_EQ(r.bx, 3);
  EXPECT_EQ(r.cx, 16);
  // Reading a count clears it, but presses and releases are counted apart: the releases are still
  // all there in the next call.
  EXPECT_EQ(Call(0x05, 1).bx, 0);
  r = Call(0x06, 1);
  EXPECT_EQ(r.bx, 3);
  EXPECT_EQ(Call(0x05, 0).bx, 0);
}

TEST_F(Mouse, SavedStateComesBackWhole) {
  Call(0x00);
  const Registers size = Call(0x15);
  ASSERT_GT(size.bx, 0);
  ASSERT_LT(size.bx, 0x100);
  Call(0x07, 0, 10, 20);
  Call(0x04, 0, 15, 30);
  InstallRoutine(0x01);
  Call(0x16, 0, 0, 0x0100, 0x5000);
  Call(0x00);  // a reset forgets all of it
  Call(0x17, 0, 0, 0x0100, 0x5000);
  const Registers r = Call(0x03);
  EXPECT_EQ(r.cx, 15);
  EXPECT_EQ(r.dx, 30);
  // Column 100 is inside the range a reset sets, so ending at 20 proves that the saved range 10 to
  // 20 is in force again.
  m().mouse.HostMoveTo(100, 40);
  m().Idle();
  ASSERT_EQ(calls.size(), 1u);  // the routine and the range are back
  EXPECT_EQ(calls[0].cx, 20);
}

TEST_F(Mouse, SwapGivesTheOldRoutineBack) {
  Call(0x00);
  InstallRoutine(0x01);
  // Function 14h installs the new mask and address and returns the old ones in the same registers,
  // so its result can be passed straight back in. No host event follows, so the made-up address
  // 5678h:1234h is never called.
  const Registers r = Call(0x14, 0, 0x02, 0x1234, 0x5678);
  EXPECT_EQ(r.cx, 0x01);
  const Registers again = Call(0x14, 0, r.cx, r.dx, r.es);
  EXPECT_EQ(again.cx, 0x02);
  EXPECT_EQ(again.dx, 0x1234);
  EXPECT_EQ(again.es, 0x5678);
}

}  // namespace
}  // namespace quirn::test
