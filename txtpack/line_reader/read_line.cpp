#include "txtpack/line_reader/read_line.hpp"

#include <algorithm>

#include "txtpack/line_reader/byte_scan.hpp"

namespace quirn::txtpack {

namespace {

constexpr uint32_t kFullWorkBuffer = 65535;

bool IsLineEnd(uint8_t c) { return c == kCR || c == kLF; }


// A byte that lies inside the window is taken straight from it, exactly as ReadChar would take
// it; at the window's edges ReadChar itself refills, or reports the error.
inline void NextChar(TextReader& r, uint8_t& c) {
  if (r.Index >= 1 && r.Index <= r.Count) {
    c = r.Buffer[static_cast<uint32_t>(r.Index - 1)];
    ++r.Index;
    ++r.Pos;
    r.AtEnd = r.Pos >= r.Size;
  } else {
    r.ReadChar(c);
  }
}

// The heap block in which a line is built; given back on every way out.
class WorkBuffer {
 public:
  WorkBuffer(Runtime& rt, uint32_t size) : rt_(rt), size_(size), data_(rt::GetMem(rt, size)) {}
  ~WorkBuffer() { rt::FreeMem(rt_, data_, size_); }
  WorkBuffer(const WorkBuffer&) = delete;
  WorkBuffer& operator=(const WorkBuffer&) = delete;
  FarBytes data() { return data_; }

 private:
  Runtime& rt_;
  uint32_t size_;
  FarBytes data_;
};

}  // namespace

LineRoom MeasureLineRoom(Runtime& rt, const ReadLineSettings& settings) {
  LineRoom room;
  room.largest = rt::MaxAvail(rt);
  uint32_t w = room.largest > 2 * kFullWorkBuffer ? kFullWorkBuffer : room.largest / 2;
  // The heap hands out whole granules: keep the work buffer small enough that a line of its
  // full size still fits beside it.
  room.granularity = rt::HeapGranularity(rt);
  const uint32_t g = room.granularity;
  if (2 * ((w + g - 1) / g * g) > room.largest) w = room.largest / 2 / g * g;
  // A line needs room for at least one character, or reading could not move on.
  room.work = std::max<uint32_t>(w, 3);
  room.max_len = std::min<uint32_t>(room.work - 2, settings.MaxLineLength == 0 ? 1 : settings.MaxLineLength);
  return room;
}

void ReadLine(LongString& Line, TextReader& Reader, const ReadLineSettings& settings) {
  Runtime& rt = Reader.runtime();
  const LineRoom measured = MeasureLineRoom(rt, settings);
  const uint32_t max_len = measured.max_len;
  WorkBuffer work(rt, measured.work);

  if (Reader.Pos >= Reader.Size) {
    Line = LongString();
    return;
  }

  const bool raw = settings.RawMode;
  const FarBytes line = work.data();
  uint32_t len = 0;
  uint32_t tab_rest = 8;
  bool break_seen = false;
  uint32_t last_break_len = 0;
  int32_t last_break_pos = 0;
  bool ended_by_line_end = false;
  uint8_t line_end = 0;

  for (;;) {
    if (len >= max_len) {
      uint8_t c = 0;
      Reader.ReadChar(c);
      if (!raw && IsLineEnd(c)) {
        ended_by_line_end = true;
        line_end = c;
        break;
      }
      Reader.Seek(Reader.Pos - 1);
      if (c < kBreakLimit) {
        break_seen = true;
        last_break_len = len;
      }
      if (settings.CutAtBreak && break_seen && last_break_len > 0 && len - last_break_len > 1) {
        len = last_break_len + 1;
        Reader.Seek(last_break_pos);
      }
      break;
    }

    // Ordinary characters that lie in the window are copied as one run: up to a line end or
    // TAB, the line limit, the window's end or the input's last byte.
    if (Reader.Index >= 1 && Reader.Index <= Reader.Count) {
      const FarBytes from = Reader.Buffer + static_cast<uint32_t>(Reader.Index - 1);
      const uint32_t room = std::min<uint32_t>({static_cast<uint32_t>(Reader.Count - Reader.Index + 1),
                                                max_len - len, static_cast<uint32_t>(Reader.Size - Reader.Pos)});
      const uint32_t k = raw ? room : FindFirstOfThree(from, room, kTab, kCR, kLF);
      if (k > 0) {
        CopyFar(line + len, from, k);
        if (const uint32_t b = EndOfLastBelow(from, k, kBreakLimit); b > 0) {
          break_seen = true;
          last_break_len = len + b - 1;
          last_break_pos = Reader.Pos + static_cast<int32_t>(b);
        }
        len += k;
        tab_rest = 8 - (8 - tab_rest + k) % 8;
        Reader.Index += static_cast<int32_t>(k);
        Reader.Pos += static_cast<int32_t>(k);
        Reader.AtEnd = Reader.Pos >= Reader.Size;
        if (Reader.AtEnd) break;
        continue;
      }
    }

    uint8_t c = 0;
    NextChar(Reader, c);
    if (c < kBreakLimit) {
      break_seen = true;
      last_break_len = len;
      last_break_pos = Reader.Pos;
    }
    if (!raw && IsLineEnd(c)) {
      ended_by_line_end = true;
      line_end = c;
      break;
    }
    const bool last_of_input = Reader.Pos >= Reader.Size;
    if (!raw && c == kTab) {
      uint32_t blanks = tab_rest;
      if (len + blanks > max_len - 1) blanks = max_len - 1 > len ? max_len - 1 - len : 0;
      FillFar(line + len, blanks, kBlank);
      len += blanks;
      tab_rest = 8;
    } else {
      line.Put(len++, c);
      if (--tab_rest == 0) tab_rest = 8;
    }
    if (last_of_input) break;
  }

  if (ended_by_line_end && Reader.Pos < Reader.Size) {
    uint8_t c = 0;
    Reader.ReadChar(c);
    if (!(IsLineEnd(c) && c != line_end)) Reader.Seek(Reader.Pos - 1);
  }

  LongString result(rt, static_cast<uint16_t>(len));
  CopyFar(result.Bytes(), line, len);
  Line = std::move(result);
}

}  // namespace quirn::txtpack
