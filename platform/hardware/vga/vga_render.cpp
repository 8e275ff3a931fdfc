#include "platform/hardware/vga/vga_render.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/hardware/vga/vga.hpp"
#include "platform/memory.hpp"

namespace quirn {

namespace {

constexpr uint32_t kBufferLinear = 0xB8000;
constexpr int kBufferCells = 0x4000;  // the 32 KB window: 16384 character/attribute words
constexpr uint64_t kCharacterBlinkFrames = 16;  // visible 16 frames, hidden 16
constexpr uint64_t kCursorBlinkFrames = 8;

// The CRTC's row address and row scan counters, line by line.
class CrtcWalk {
 public:
  explicit CrtcWalk(const VgaCrtc& c)
      : address_(c.StartAddress()),
        scan_(c.preset_row_scan().preset_row_scan()),
        maximum_(c.maximum_scan_line().maximum_scan_line()),
        pitch_(c.RowPitch()),
        compare_(c.LineCompare()),
        double_scan_(c.maximum_scan_line().double_scan()) {}

  int address() const { return address_; }
  int scan() const { return scan_; }
  bool row_begins() const { return row_begins_; }
  bool below_split() const { return below_split_; }

  // From line `y` to the next. Double scanning shows each row scan on two lines.
  void Advance(int y) {
    row_begins_ = false;
    if (y == compare_) {
      address_ = 0;
      scan_ = 0;
      below_split_ = true;
      row_begins_ = true;
      second_of_pair_ = false;
      return;
    }
    if (double_scan_) {
      second_of_pair_ = !second_of_pair_;
      if (second_of_pair_) return;
    }
    if (scan_ == maximum_) {
      scan_ = 0;
      address_ = (address_ + pitch_) & 0xFFFF;
      row_begins_ = true;
    } else {
      scan_ = (scan_ + 1) & 0x1F;
    }
  }

 private:
  int address_, scan_, maximum_, pitch_, compare_;
  bool double_scan_;
  bool second_of_pair_ = false;
  bool row_begins_ = true;
  bool below_split_ = false;
};

uint32_t DacRgb(const VgaDac& dac, int index) {
  const DacColour& c = dac.Entry(index);
  return DacToRgb(c.r, c.g, c.b);
}

// What every line of a frame shares.
struct Scene {
  const uint8_t* buffer = nullptr;  // 32 KB at B800:0000
  const GlyphSet* font = nullptr;  // nullptr: a character generator never loaded, all blank
  uint32_t colour[16] = {};
  uint32_t overscan = 0;
  int columns = 0;
  int dots = 9;
  bool line_graphics = true;
  bool blink = true;
  bool blink_visible = true;
  bool cursor_visible = false;
  int cursor_first = 0, cursor_last = 0;
  int cursor_address = 0;  // the cell address that shows the cursor, skew applied
  int panning = 0;
  bool split_ignores_panning = false;
};

Scene MakeScene(const Vga& vga, const Memory& memory, uint64_t frame) {
  Scene s;
  const VgaCrtc& crtc = vga.crtc();
  const VgaAttributeController& attr = vga.attribute();
  s.buffer = memory.Raw().data() + kBufferLinear;
  s.font = vga.glyphs();
  const uint8_t mask = vga.dac().PixelMask();
  for (int i = 0; i < 16; ++i) s.colour[i] = DacRgb(vga.dac(), attr.DacIndex(i) & mask);
  s.overscan = DacRgb(vga.dac(), attr.Register(VgaAttributeController::kOverscan) & mask);
  s.columns = crtc.Columns();
  s.dots = vga.sequencer().clocking_mode().dots_per_cell();
  const AttrModeControl mode = attr.mode_control();
  s.line_graphics = mode.line_graphics();
  s.blink = mode.blink();
  s.blink_visible = (frame / kCharacterBlinkFrames) % 2 == 0;
  s.split_ignores_panning = mode.split_ignores_panning();
  const int pan = attr.Register(VgaAttributeController::kHorizontalPanning) & 0x0F;
  s.panning = s.dots == 9 ? (pan < 8 ? pan + 1 : 0) : (pan < 8 ? pan : 0);
  const CrtcCursorStart start = crtc.cursor_start();
  const CrtcCursorEnd end = crtc.cursor_end();
  s.cursor_first = start.start_line();
  s.cursor_last = end.end_line();
  s.cursor_visible = !start.cursor_off() && s.cursor_first <= s.cursor_last &&
                     (frame / kCursorBlinkFrames) % 2 == 0;
  s.cursor_address = (crtc.CursorLocation() + end.skew()) & 0xFFFF;
  return s;
}

// For each glyph row byte, the 8 dots as all-ones (foreground) or zero masks.
using DotMasks = std::array<std::array<uint32_t, 8>, 256>;
const DotMasks& Masks() {
  // Filled at the first frame rather than stored: 8 KB that no program file need carry.
  static DotMasks masks;
  static const bool filled = [] {
    for (int b = 0; b < 256; ++b)
      for (int i = 0; i < 8; ++i) masks[static_cast<size_t>(b)][static_cast<size_t>(i)] = (b & (0x80 >> i)) ? 0xFFFFFFFFu : 0u;
    return true;
  }();
  static_cast<void>(filled);
  return masks;
}

// A cell as the attribute logic sees it; decoded once per character row for all its lines.
struct CellLook {
  const uint8_t* glyph;  // 32 rows; a blinking character in its hidden phase has a blank one
  uint32_t fg, bg;
  bool extends;  // C0h-DFh with line graphics: the 9th dot repeats the 8th
  bool cursor;
};

constexpr uint8_t kBlankGlyph[32] = {};

void DecodeRow(const Scene& s, int address, int cells, std::vector<CellLook>& out) {
  out.resize(static_cast<size_t>(cells));
  for (int c = 0; c < cells; ++c) {
    const int a = (address + c) & 0xFFFF;
    const uint8_t* cell = s.buffer + 2 * (a & (kBufferCells - 1));
    const uint8_t ch = cell[0], at = cell[1];
    CellLook& k = out[static_cast<size_t>(c)];
    k.fg = s.colour[at & 0x0F];
    k.bg = s.colour[s.blink ? (at >> 4) & 0x07 : at >> 4];
    k.glyph = !s.font || (s.blink && (at & 0x80) && !s.blink_visible) ? kBlankGlyph : s.font->rows[ch].data();
    k.extends = s.line_graphics && ch >= 0xC0 && ch <= 0xDF;
    k.cursor = a == s.cursor_address;
  }
}

// Draws one scan line of decoded cells at row scan `scan`.
void DrawLine(uint32_t* out, const Scene& s, const CellLook* cells, int count, int scan) {
  const DotMasks& masks = Masks();
  const bool cursor_line = s.cursor_visible && scan >= s.cursor_first && scan <= s.cursor_last;
  for (int c = 0; c < count; ++c) {
    const CellLook& k = cells[c];
    const bool cursor = cursor_line && k.cursor;
    const uint8_t bits = cursor ? uint8_t{0xFF} : k.glyph[scan];
    const uint32_t diff = k.fg ^ k.bg;
    // Four dots at a time in the compiler's vector type (an SSE2 register on x86-64).
    using Dots = uint32_t __attribute__((vector_size(16)));
    const Dots bg = {k.bg, k.bg, k.bg, k.bg}, mix = {diff, diff, diff, diff};
    for (int half = 0; half < 8; half += 4) {
      Dots m;
      std::memcpy(&m, masks[bits].data() + half, sizeof m);
      const Dots dots = bg ^ (mix & m);
      std::memcpy(out + half, &dots, sizeof dots);
    }
    if (s.dots == 9) out[8] = cursor || (k.extends && (bits & 1)) ? k.fg : k.bg;
    out += s.dots;
  }
}

}  // namespace

uint32_t DacToRgb(uint8_t r, uint8_t g, uint8_t b) {
  const auto eight = [](uint8_t v) { return static_cast<uint32_t>(((v & 0x3F) << 2) | ((v & 0x3F) >> 4)); };
  return eight(r) << 16 | eight(g) << 8 | eight(b);
}

void RenderFrame(const Vga& vga, const Memory& memory, uint64_t frame, Frame& out) {
  const Scene s = MakeScene(vga, memory, frame);
  out.width = s.columns * s.dots;
  out.height = vga.misc().scan_lines();
  out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  uint32_t* const pixels = out.pixels.data();
  const auto width = static_cast<size_t>(out.width);
  if (vga.sequencer().clocking_mode().screen_off()) {
    std::fill(out.pixels.begin(), out.pixels.end(), 0u);
    return;
  }
  if (!vga.attribute().ScreenOn()) {  // palette being loaded: the screen shows the border
    std::fill(out.pixels.begin(), out.pixels.end(), s.overscan);
    return;
  }
  const int display_lines = std::min(vga.crtc().VerticalDisplayEnd() + 1, out.height);
  std::vector<uint32_t> panned;
  std::vector<CellLook> row;
  int decoded = -1;  // the row address `row` holds
  CrtcWalk walk(vga.crtc());
  for (int y = 0; y < display_lines; ++y) {
    if (walk.address() != decoded) {
      // One cell more than the row shows, for a panned line.
      DecodeRow(s, walk.address(), s.columns + 1, row);
      decoded = walk.address();
    }
    uint32_t* line = pixels + static_cast<size_t>(y) * width;
    const int pan = walk.below_split() && s.split_ignores_panning ? 0 : s.panning;
    if (pan == 0) {
      DrawLine(line, s, row.data(), s.columns, walk.scan());
    } else {  // the line starts `pan` dots into its first cell and shows part of one more
      panned.resize(width + static_cast<size_t>(s.dots));
      DrawLine(panned.data(), s, row.data(), s.columns + 1, walk.scan());
      std::memcpy(line, panned.data() + pan, width * sizeof(uint32_t));
    }
    walk.Advance(y);
  }
  std::fill(pixels + static_cast<size_t>(display_lines) * width, pixels + out.pixels.size(), s.overscan);
}

void ScanOutKey(const Vga& vga, const Memory& memory, uint64_t frame, std::vector<uint8_t>& out) {
  const Scene s = MakeScene(vga, memory, frame);
  out.clear();
  auto add = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  for (int i = 0; i < VgaCrtc::kRegisters; ++i) out.push_back(vga.crtc().Register(i));
  out.push_back(vga.misc().value);
  out.push_back(vga.sequencer().clocking_mode().value);
  out.push_back(vga.attribute().ScreenOn());
  for (const uint32_t c : s.colour) add(c);
  add(s.overscan);
  add(static_cast<uint32_t>(vga.font_height()));
  add(static_cast<uint32_t>(s.columns));
  add(static_cast<uint32_t>(s.dots));
  add(static_cast<uint32_t>(s.panning));
  add(static_cast<uint32_t>(s.cursor_address));
  // The blink phase matters only while attribute bit 7 blinks and a cell has it.
  bool blinks = false;
  for (int i = 1; s.blink && !blinks && i < 2 * kBufferCells; i += 2) blinks = (s.buffer[i] & 0x80) != 0;
  out.push_back(static_cast<uint8_t>(s.line_graphics | s.blink << 1 | (blinks && s.blink_visible) << 2 |
                                     s.cursor_visible << 3 | s.split_ignores_panning << 4));
  out.insert(out.end(), s.buffer, s.buffer + 2 * kBufferCells);
}

TextScanout ScanOutText(const Vga& vga, const Memory& memory, uint64_t frame) {
  const Scene s = MakeScene(vga, memory, frame);
  TextScanout t;
  t.columns = s.columns;
  std::copy(std::begin(s.colour), std::end(s.colour), t.colours);
  t.blink_enabled = s.blink;
  t.blink_phase_on = s.blink_visible;
  t.buffer_writes = memory.TextBufferWrites();
  const CrtcCursorStart start = vga.crtc().cursor_start();
  const bool cursor_shown = !start.cursor_off() && s.cursor_first <= s.cursor_last;
  const int display_lines = std::min(vga.crtc().VerticalDisplayEnd() + 1, vga.misc().scan_lines());
  const CrtcMaximumScanLine maximum = vga.crtc().maximum_scan_line();
  t.scan_lines = display_lines;
  t.row_lines = (maximum.maximum_scan_line() + 1) * (maximum.double_scan() ? 2 : 1);
  CrtcWalk walk(vga.crtc());
  for (int y = 0; y < display_lines; ++y) {
    if (walk.row_begins()) {
      for (int c = 0; c < s.columns; ++c) {
        const int a = (walk.address() + c) & 0xFFFF;
        const uint8_t* cell = s.buffer + 2 * (a & (kBufferCells - 1));
        t.cells.push_back(TextCell{cell[0], cell[1]});
        if (cursor_shown && t.cursor_row < 0 && a == s.cursor_address) {
          t.cursor_row = t.rows;
          t.cursor_column = c;
        }
      }
      t.row_top_line.push_back(y);
      ++t.rows;
    }
    walk.Advance(y);
  }
  return t;
}

}  // namespace quirn
