// INT 10h: the mode's BIOS data, the VGA detection calls, the video state, the text output.
#include <array>

#include "platform/bios/bios_data_area.hpp"
#include "tests/platform_vga/vga_fixture.hpp"
#include "platform/bios/video_bios.hpp"
#include "platform/hardware/vga/vga.hpp"

namespace quirn::test {
namespace {

uint16_t Bda16(const VgaMachine& v, uint16_t off) { return v.m->memory.Read16(bda::At(off)); }
uint8_t Bda8(const VgaMachine& v, uint16_t off) { return v.m->memory.Read8(bda::At(off)); }

// The row setting, then what the mode set must make of it. The two differ in the last case, where
// a setting of 24 gives 25 rows.
struct ModeCase {
  int rows_setting;
  int rows, height, scan_lines;
  // Bytes of one page, rounded up to a multiple of 100h: 28 rows of 160 bytes are 1180h, which
  // gives 1200h.
  uint16_t page_size;
  // The scan lines the CRTC must hold, fitted to the character height: 13 and 14 in a 16-line
  // cell, 6 and 7 in an 8-line cell.
  uint8_t cursor_start, cursor_end;
};

class ModeData : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeData, MachineStartsInMode3WithTheDataAreaTrueToTheRowSetting) {
  const ModeCase c = GetParam();
  Settings s;
  s.Set("TEXT_ROWS", std::to_string(c.rows_setting));
  VgaMachine v(s);
  EXPECT_EQ(Bda8(v, bda::kVideoMode), 0x03);
  EXPECT_EQ(Bda16(v, bda::kColumns), 80);
  EXPECT_EQ(Bda16(v, bda::kPageSize), c.page_size);
  EXPECT_EQ(Bda16(v, bda::kPageOffset), 0);
  for (uint16_t p = 0; p < 8; ++p) EXPECT_EQ(Bda16(v, static_cast<uint16_t>(bda::kCursorPositions + 2 * p)), 0);
  EXPECT_EQ(Bda8(v, bda::kActivePage), 0);
  EXPECT_EQ(Bda16(v, bda::kCrtcPort), 0x3D4);
  EXPECT_EQ(Bda8(v, bda::kRowsMinusOne), c.rows - 1);
  EXPECT_EQ(Bda16(v, bda::kCharacterHeight), c.height);
  // The data area keeps the shape as 0607h at every height; only the CRTC registers checked below
  // carry the fitted lines.
  EXPECT_EQ(Bda16(v, bda::kCursorShape), 0x0607);
  const VgaCrtc& crtc = v.m->vga.crtc();
  EXPECT_EQ(crtc.CharacterHeight(), c.height);
  // The picture can be shorter than the scan line count: 43 rows of 8 lines show 344 of 350, and
  // 28 rows of 14 show 392 of 400.
  EXPECT_EQ(crtc.VerticalDisplayEnd() + 1, c.rows * c.height);
  EXPECT_EQ(crtc.cursor_start().start_line(), c.cursor_start);
  EXPECT_EQ(crtc.cursor_end().end_line(), c.cursor_end);
  EXPECT_EQ(crtc.StartAddress(), 0);
  EXPECT_EQ(crtc.CursorLocation(), 0);
  EXPECT_EQ(v.m->vga.misc().scan_lines(), c.scan_lines);
  // 4000h words are the whole 32 KB text buffer, so the cells behind the visible page must be
  // cleared as well. Each is a space (20h) with attribute 07h.
  for (uint16_t i = 0; i < 0x4000; ++i)
    ASSERT_EQ(v.m->memory.Read16(FarPtr{0xB800, static_cast<uint16_t>(2 * i)}), 0x0720) << i;
  const Registers r = v.Int10(0x1130);
  EXPECT_EQ(r.cx, c.height);
  EXPECT_EQ(r.dx & 0xFF, c.rows - 1);
}

INSTANTIATE_TEST_SUITE_P(VideoBios, ModeData,
                         ::testing::Values(ModeCase{25, 25, 16, 400, 0x1000, 13, 14}, ModeCase{28, 28, 14, 400, 0x1200, 11, 12},
                                           ModeCase{43, 43, 8, 350, 0x1B00, 6, 7}, ModeCase{50, 50, 8, 400, 0x2000, 6, 7},
                                           ModeCase{24, 25, 16, 400, 0x1000, 13, 14}));

TEST(VideoBios, DetectionCallsAnswerOnlyWithAVga) {
  VgaMachine with;
  Registers r = with.Int10(0x1A00);
  EXPECT_EQ(r.al(), 0x1A);
  EXPECT_EQ(r.bx, 0x0008);
  r = with.Int10(0x1C00, 0, 0x00FF);
  EXPECT_EQ(r.al(), 0x1C);
  // BL=10h selects the call. The FFh in BH must be overwritten, which shows that the answer fills
  // all of BX.
  r = with.Int10(0x1200, 0xFF10);
  EXPECT_EQ(r.bx, 0x0003);

  Settings s;
  s.Set("VGA", "0");
  VgaMachine without(s);
  // Programs detect a VGA by AL repeating the function number. Without one AL stays 00h, and BX
  // must come back untouched.
  r = without.Int10(0x1A00, 0x1234);
  EXPECT_EQ(r.ax, 0x1A00);
  EXPECT_EQ(r.bx, 0x1234);
  r = without.Int10(0x1C00, 0x5555, 0x00FF);
  EXPECT_EQ(r.ax, 0x1C00);
  EXPECT_EQ(r.bx, 0x5555);
  // The text screen is still set up.
  EXPECT_EQ(Bda8(without, bda::kVideoMode), 0x03);
  EXPECT_EQ(without.m->memory.Read16(FarPtr{0xB800, 0}), 0x0720);
}

TEST(VideoBios, StateSizeCountsTheChosenPartsIn64ByteBlocks) {
  VgaMachine v;
  // Bytes are added up before they are rounded to blocks: parts 1 and 2 take 2 blocks each but 3
  // together. The 256 DAC colours alone fill 768 bytes, or 12 blocks, so 13 includes something
  // more. Bits above the lowest three change nothing, and no part at all still gives 1.
  const std::pair<uint16_t, uint16_t> cases[] = {{0x0001, 2}, {0x0002, 2}, {0x0004, 13}, {0x0003, 3},
                                                 {0x0007, 15}, {0x00FF, 15}, {0x0000, 1}};
  for (auto [cx, blocks] : cases) EXPECT_EQ(v.Int10(0x1C00, 0, cx).bx, blocks) << cx;
}

// Everything the state save covers, read from the models.
struct Snapshot {
  std::array<uint8_t, VgaCrtc::kRegisters> crtc{};
  std::array<uint8_t, VgaSequencer::kRegisters> seq{};
  std::array<uint8_t, VgaAttributeController::kRegisters> attr{};
  std::array<DacColour, 256> dac{};
  // The selected indexes belong to the state as well: a program interrupted between its index
  // write and its data write would otherwise reach the wrong register.
  uint8_t misc = 0, mask = 0, crtc_index = 0, seq_index = 0, attr_address = 0;
  bool attr_data_state = false;
  std::array<uint8_t, 0x42> bda{};
  bool operator==(const Snapshot&) const = default;
};

// Reads the models and not the ports, because a read of 3DAh resets the attribute flip-flop and
// would change the very state being recorded. The data area part covers offsets 49h to 8Ah.
Snapshot Take(const VgaMachine& v) {
  Snapshot s;
  const Vga& g = v.m->vga;
  for (int i = 0; i < VgaCrtc::kRegisters; ++i) s.crtc[static_cast<size_t>(i)] = g.crtc().Register(i);
  for (int i = 0; i < VgaSequencer::kRegisters; ++i) s.seq[static_cast<size_t>(i)] = g.sequencer().Register(i);
  for (int i = 0; i < VgaAttributeController::kRegisters; ++i) s.attr[static_cast<size_t>(i)] = g.attribute().Register(i);
  for (int i = 0; i < 256; ++i) s.dac[static_cast<size_t>(i)] = g.dac().Entry(i);
  s.misc = g.misc().value;
  s.mask = g.dac().PixelMask();
  s.crtc_index = g.crtc().ReadIndex();
  s.seq_index = g.sequencer().ReadIndex();
  s.attr_address = g.attribute().ReadAddress();
  s.attr_data_state = g.attribute().InDataState();
  for (uint16_t i = 0; i < s.bda.size(); ++i) s.bda[i] = v.m->memory.Read8(bda::At(static_cast<uint16_t>(0x49 + i)));
  return s;
}

// INT 10h AX=1C01h/1C02h with the buffer at 5000:0010.
Registers StateCall(VgaMachine& v, uint16_t ax, uint16_t cx) {
  Registers r;
  r.ax = ax;
  r.cx = cx;
  // Int10 cannot pass ES, so the registers are set here. Save and restore share this one buffer,
  // and a later save overwrites an earlier one.
  r.es = 0x5000;
  r.bx = 0x0010;
  EXPECT_TRUE(v.m->Interrupt(0x10, r));
  return r;
}

TEST(VideoBios, SavedStateComesBackWholeAfterTheViewerChangedIt) {
  VgaMachine v;
  // A state that differs from the mode set's in every part.
  v.Crtc(0x0C, 0x12);
  v.Int10(0x0200, 0, 0, 0x0C22);
  v.Dac(0x14, 1, 2, 3);
  v.Attribute(0x06, 0x2B);
  // Leaves indexes other than zero selected, so that a restore which forgets them is noticed.
  v.m->Out(0x3C4, 0x02);
  v.m->Out(0x3D4, 0x0E);
  const Snapshot before = Take(v);
  EXPECT_EQ(StateCall(v, 0x1C01, 0x00FF).al(), 0x1C);
  EXPECT_EQ(Take(v), before) << "saving changed the state";

  v.Int10(0x1003, 0x0000);
  v.Crtc(0x08, 0x07);
  v.Crtc(0x18, 0x50);
  v.Crtc(0x07, 0x00);
  // Lifts the write protection of registers 0 to 7. The write to register 07h above could change
  // only its line compare bit, and the next one to register 01h would be dropped without this.
  v.Crtc(0x11, 0x0E);
  v.Crtc(0x01, 0x27);
  v.Sequencer(0x01, 0x01);
  v.m->Out(0x3C2, 0xE3);
  v.Attribute(0x00, 0x3F);
  v.Attribute(0x14, 0x05);
  for (int i = 0; i < 256; ++i) v.Dac(static_cast<uint8_t>(i), static_cast<uint8_t>(i & 63), 0, 0);
  v.m->Out(0x3C6, 0x0F);
  v.Int10(0x1112);
  v.Int10(0x0200, 0, 0, 0x0000);
  // Resets the flip-flop so that the next write is taken as an address. That leaves address 05h in
  // place of the 20h with which the Attribute helper ended before the save.
  v.m->In(0x3DA);
  v.m->Out(0x3C0, 0x05);
  // Without a real difference here, a restore that did nothing would pass.
  ASSERT_NE(Take(v), before);

  EXPECT_EQ(StateCall(v, 0x1C02, 0x00FF).al(), 0x1C);
  const Snapshot after = Take(v);
  // The parts are compared one by one first, so that a failure names its part; the last comparison
  // adds the remaining fields, such as the pixel mask and the indexes.
  EXPECT_EQ(after.crtc, before.crtc);
  EXPECT_EQ(after.seq, before.seq);
  EXPECT_EQ(after.attr, before.attr);
  EXPECT_EQ(after.dac, before.dac);
  EXPECT_EQ(after.bda, before.bda);
  EXPECT_EQ(after, before);
}

TEST(VideoBios, RestoreTakesOnlyThePartsAskedFor) {
  VgaMachine v;
  StateCall(v, 0x1C01, 0x0007);
  v.Dac(0x01, 9, 9, 9);
  v.Crtc(0x0D, 0x44);
  StateCall(v, 0x1C02, 0x0004);  // the DAC alone
  // DAC values have six bits, so 2Ah is the blue that shows as AAh. The start address set after
  // the save must survive.
  EXPECT_EQ(v.m->vga.dac().Entry(1), (DacColour{0x00, 0x00, 0x2A}));
  EXPECT_EQ(v.m->vga.crtc().StartAddress(), 0x0044);
}

TEST(VideoBios, BlinkControlSwitchesTheModeControlBitAndTheDataAreaCopy) {
  VgaMachine v;
  v.Int10(0x1003, 0x0000);
  EXPECT_FALSE(v.m->vga.attribute().mode_control().blink());
  EXPECT_EQ(Bda8(v, bda::kModeSelect) & 0x20, 0);
  v.Int10(0x1003, 0x0001);
  EXPECT_TRUE(v.m->vga.attribute().mode_control().blink());
  EXPECT_EQ(Bda8(v, bda::kModeSelect) & 0x20, 0x20);
}

TEST(VideoBios, GetModeCursorAndShape) {
  VgaMachine v;
  Registers r = v.Int10(0x0F00);
  // AH holds the 80 columns (50h) and AL the mode.
  EXPECT_EQ(r.ax, 0x5003);
  EXPECT_EQ(r.bx >> 8, 0);
  v.Int10(0x0200, 0x0000, 0, 0x1804);
  EXPECT_EQ(v.m->vga.crtc().CursorLocation(), 24 * 80 + 4);
  v.Int10(0x0100, 0, 0x0007);
  EXPECT_EQ(v.m->vga.crtc().cursor_start().start_line(), 0);
  EXPECT_EQ(v.m->vga.crtc().cursor_end().end_line(), 14);
  v.Int10(0x0100, 0, 0x2000);
  EXPECT_TRUE(v.m->vga.crtc().cursor_start().cursor_off());
  r = v.Int10(0x0300);
  EXPECT_EQ(r.dx, 0x1804);
  // The call reports the shape as the program gave it, not the CRTC's lines.
  EXPECT_EQ(r.cx, 0x2000);
}

TEST(VideoBios, FontLoadChangesRowsWithTheCharacterHeight) {
  VgaMachine v;
  v.Int10(0x1112);
  // The 400 scan lines stay and are divided anew: 400 / 8 gives 50 rows.
  EXPECT_EQ(Bda8(v, bda::kRowsMinusOne), 49);
  EXPECT_EQ(Bda16(v, bda::kCharacterHeight), 8);
  EXPECT_EQ(Bda16(v, bda::kPageSize), 0x2000);
  EXPECT_EQ(v.m->vga.crtc().CharacterHeight(), 8);
  EXPECT_EQ(v.m->vga.crtc().VerticalDisplayEnd(), 399);
  v.Int10(0x0003);  // a mode set goes back to 25 rows
  EXPECT_EQ(Bda8(v, bda::kRowsMinusOne), 24);
  EXPECT_EQ(v.m->vga.crtc().CharacterHeight(), 16);
}

std::string RowText(const VgaMachine& v, int row, int count) {
  std::string s;
  for (int c = 0; c < count; ++c) s += static_cast<char>(v.Char(row * 80 + c));
  return s;
}

TEST(VideoBios, TeletypeWritesMovesAndScrolls) {
  VgaMachine v;
  int bells = 0;
  v.m->video_bios.bell = [&bells] { ++bells; };
  // The backspace only moves the cursor back, and C then replaces B. The bell neither prints nor
  // moves, so the cursor ends at row 1, column 2. The inner cast keeps a negative char from
  // spilling into AH.
  for (char c : std::string("AB\bC\r\nxy\a")) v.Int10(static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(c)));
  EXPECT_EQ(RowText(v, 0, 3), "AC ");
  EXPECT_EQ(RowText(v, 1, 3), "xy ");
  EXPECT_EQ(bells, 1);
  EXPECT_EQ(v.Int10(0x0300).dx, 0x0102);
  // At the bottom a line feed scrolls the page up one row.
  v.SetCell(24 * 80 + 5, 'q', 0x1E);
  v.Int10(0x0200, 0, 0, 0x1805);
  // A line feed keeps the column, so the cursor stays at row 24, column 5, while the text moves up
  // beneath it.
  v.Int10(0x0E0A);
  EXPECT_EQ(RowText(v, 0, 3), "xy ");
  EXPECT_EQ(v.Char(23 * 80 + 5), 'q');
  EXPECT_EQ(v.Char(24 * 80 + 5), ' ');
  EXPECT_EQ(v.Attr(24 * 80 + 5), 0x1E);  // the new row takes the attribute under the cursor
  EXPECT_EQ(v.Int10(0x0300).dx, 0x1805);
  // Writing into the last column wraps to the next line.
  v.Int10(0x0200, 0, 0, 0x034F);
  v.Int10(0x0E21);
  EXPECT_EQ(v.Char(3 * 80 + 79), '!');
  EXPECT_EQ(v.Int10(0x0300).dx, 0x0400);
}

TEST(VideoBios, ScrollWindowAndWriteCells) {
  VgaMachine v;
  v.Int10(0x0200, 0, 0, 0x0101);
  v.Int10(0x0941, 0x001F, 3);  // "AAA" in 1Fh at row 1, columns 1-3
  // Writing cells with 09h or 0Ah takes a repeat count, and the test places the cursor itself
  // before each write.
  v.Int10(0x0200, 0, 0, 0x0201);
  v.Int10(0x0A42, 0, 2);       // "BB" keeping the attribute
  v.Int10(0x0601, 0x4000, 0x0101, 0x0202);  // scroll rows 1-2, columns 1-2 up by one
  EXPECT_EQ(v.Char(81), 'B');
  EXPECT_EQ(v.Char(82), 'B');
  EXPECT_EQ(v.Char(83), 'A');  // outside the window
  EXPECT_EQ(v.Char(161), ' ');
  EXPECT_EQ(v.Attr(161), 0x40);
  // The attribute moved up with its character: the B cells kept 07h from the mode set, and the 1Fh
  // of the overwritten A is gone.
  EXPECT_EQ(v.Attr(81), 0x07);
  const Registers r = v.Int10(0x0800);
  EXPECT_EQ(r.ax, 0x4020);  // cursor at row 2, column 1
}

}  // namespace
}  // namespace quirn::test
