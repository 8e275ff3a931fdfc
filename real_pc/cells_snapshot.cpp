/*
 * Works out from the VGA's CRTC registers where each visible text row starts in the buffer, then
 * writes the screen to a DOS file. The characters come first as UTF-8, one line per row, then an
 * empty line, then the attributes as two hex digits per cell. Both passes use the row addresses of
 * a single walk, but read the cells from video memory afresh.
 */
#include "real_pc/cells_snapshot.hpp"

#include <cstdint>

#include "common/cp437_glyphs.hpp"
#include "real_pc/dos_file.hpp"
#include "real_pc/dos_runtime.hpp"
#include "real_pc/far_memory.hpp"
#include "real_pc/ports.hpp"

namespace quirn::real_pc {

namespace {

constexpr uint16_t kCrtcIndex = 0x3D4, kCrtcData = 0x3D5;
constexpr uint16_t kTextSegment = 0xB800;
constexpr uint16_t kBufferCells = 0x4000;  // 32 KB of character and attribute pairs
constexpr int kMaxRows = 64;
constexpr int kMaxColumns = 132;

uint8_t Crtc(uint8_t index) {
  PortOut(kCrtcIndex, index);
  return PortIn(kCrtcData);
}

// The CRTC's walk over the scan lines, as the VGA does it: a row begins at the first line, after
// the last row scan of the previous row, and at the line after the line compare, where the
// address starts again at 0.
struct Scanout {
  int columns = 0;
  int rows = 0;
  uint16_t row_address[kMaxRows] = {};
};

Scanout WalkCrtc() {
  Scanout s;
  const uint8_t overflow = Crtc(0x07), max_scan = Crtc(0x09);
  s.columns = Crtc(0x01) + 1;
  if (s.columns > kMaxColumns) s.columns = kMaxColumns;
  // The last displayed line has 10 bits, with bits 8 and 9 kept in the overflow register. For
  // example 0x8F with overflow 0x1F gives 0x18F = 399, so 400 lines.
  const int display_lines = (Crtc(0x12) | (overflow & 0x02) << 7 | (overflow & 0x40) << 3) + 1;
  // Also 10 bits, the top one from the maximum scan register. A value past the last displayed line
  // never matches, and the screen is not split.
  const int compare = Crtc(0x18) | (overflow & 0x10) << 4 | (max_scan & 0x40) << 3;
  const int maximum = max_scan & 0x1F;
  const bool double_scan = (max_scan & 0x80) != 0;
  const int pitch = Crtc(0x13) * 2;
  int address = Crtc(0x0C) << 8 | Crtc(0x0D);
  // A preset row scan shortens the first row: starting at 4 with a maximum of 15 leaves it 12
  // lines.
  int scan = Crtc(0x08) & 0x1F;
  bool begins = true, second_of_pair = false;
  for (int y = 0; y < display_lines; ++y) {
    if (begins && s.rows < kMaxRows) s.row_address[s.rows++] = static_cast<uint16_t>(address);
    begins = false;
    if (y == compare) {
      address = 0;
      scan = 0;
      begins = true;
      second_of_pair = false;
      continue;
    }
    if (double_scan) {
      // Only the second line of each pair moves the row scan on, so a maximum of 7 makes rows of
      // 16 lines.
      second_of_pair = !second_of_pair;
      if (second_of_pair) continue;
    }
    if (scan == maximum) {
      scan = 0;
      address = (address + pitch) & 0xFFFF;
      begins = true;
    } else {
      // The counter has 5 bits: a preset above the maximum runs up to 31 and wraps to 0 before the
      // row can end.
      scan = (scan + 1) & 0x1F;
    }
  }
  return s;
}

// The address wraps in cells before it is doubled to bytes, so the cell after 0x3FFF is at offset
// 0. The mask needs kBufferCells to be a power of two.
uint16_t CellOffset(uint16_t row_address, int column) {
  return static_cast<uint16_t>(2 * ((row_address + column) & (kBufferCells - 1)));
}

class LineWriter {
 public:
  explicit LineWriter(uint16_t handle) : handle_(handle) {}
  void Put(const char* bytes, int n) {
    for (int i = 0; i < n; ++i) line_[length_++] = bytes[i];
  }
  bool EndLine() {
    line_[length_++] = '\n';
    const auto offset = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(line_));
    const FileResult r = WriteFile(handle_, DataSegment(), offset, length_);
    // DOS reports success with a smaller count when the disk is full, so the count is compared
    // too.
    const bool whole = r.ok() && r.value == length_;
    length_ = 0;
    ok_ = ok_ && whole;
    return whole;
  }
  bool ok() const { return ok_; }

 private:
  uint16_t handle_;
  // Room for kMaxColumns cells of up to 4 UTF-8 bytes and the newline. Put does not check the
  // length; the column limit in WalkCrtc keeps a line within it.
  char line_[kMaxColumns * 4 + 1] = {};
  uint16_t length_ = 0;
  bool ok_ = true;
};

}  // namespace

bool WriteCellsSnapshot(const char* path) {
  const Scanout s = WalkCrtc();
  const FileResult created = CreateFile(path);
  if (!created.ok()) return false;
  LineWriter out(created.value);
  for (int r = 0; r < s.rows; ++r) {
    for (int c = 0; c < s.columns; ++c) {
      char utf8[4];
      const uint8_t ch = FarRead8(kTextSegment, CellOffset(s.row_address[r], c));
      out.Put(utf8, cp437::EncodeUtf8(cp437::ToUnicode(ch), utf8));
    }
    out.EndLine();
  }
  out.EndLine();
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int r = 0; r < s.rows; ++r) {
    for (int c = 0; c < s.columns; ++c) {
      const uint8_t a = FarRead8(kTextSegment, static_cast<uint16_t>(CellOffset(s.row_address[r], c) + 1));
      const char digits[2] = {kHex[a >> 4], kHex[a & 0x0F]};
      out.Put(digits, 2);
    }
    out.EndLine();
  }
  // The file is closed even after a failed write, and either failure makes the result false.
  const bool closed = CloseFile(created.value).ok();
  return out.ok() && closed;
}

}  // namespace quirn::real_pc
