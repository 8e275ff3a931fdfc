#include "txtpack/pack_window_lines.hpp"

#include <bit>
#include <cstring>

#include "txtpack/line_reader/byte_scan.hpp"
#include "txtpack/line_reader/window_line.hpp"
#include "txtpack/pack_line.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quirn::txtpack {

namespace {

#if defined(__SSE2__)
// `count` bytes of `c` at `out`, stored 16 at a time: up to 15 more may be written behind them.
inline void Fill(uint8_t* out, uint32_t count, __m128i c) {
  for (uint32_t k = 0; k < count; k += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), c);
}

// The TABs of a run of `blanks` blanks from column `from` + 1 on, stored at `out` + `w`: one
// for each stop the run reaches, the first one a blank when it is one column away; the store
// of 16 TABs is cut back to their count by the next one. Returns the blanks left behind the
// last stop, fewer than 8.
inline uint32_t StoreStops(uint8_t* out, uint32_t& w, uint32_t from, uint32_t blanks, __m128i tab) {
  const uint32_t d = TabDistance(static_cast<uint16_t>(from + 1));
  const uint32_t stops = blanks >= d ? 1 + (blanks - d) / 8 : 0;
  if (stops > 16) Fill(out + w, stops, tab);
  else _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w), tab);
  out[w] = d != 1 ? kTab : kBlank;
  w += stops;
  return blanks >= d ? (blanks - d) % 8 : blanks;
}

// Levels 0 to 2 in one pass over the window: 16 bytes at a time are looked at for the line end
// and for runs of blanks and TABs, and stored to `out` ahead of the packed part, which later
// stores and the runs overwrite; only the packed part is committed. A run is a TAB, or a blank
// followed by a blank or a TAB (a single blank before anything else stays as it is). Each run
// is measured in columns, as ReadLine's blanks for its TABs would be, and packed as PackChars
// packs those blanks: a TAB for each stop it reaches (level 0 keeps the blanks). False, with
// nothing committed, where a load would pass the window, a store the writer's block, or the
// line the limits: the general way then takes the line.
template <bool kPack>
bool PackInOnePass(const TextReader& reader, const WindowLines& lines, const WindowStart& start,
                   std::span<uint8_t> free, WindowLine& line, uint32_t& written) {
  const uint8_t* s = start.chars;
  uint8_t* out = free.data();
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCR));
  const __m128i lf = _mm_set1_epi8(static_cast<char>(kLF));
  const __m128i tab = _mm_set1_epi8(static_cast<char>(kTab));
  const __m128i blank = _mm_set1_epi8(static_cast<char>(kBlank));
  uint32_t i = 0;    // next byte of the window to look at
  uint32_t col = 0;  // its column, from 0, once the TABs before it are blanks
  uint32_t w = 0;    // end of the packed part
  uint32_t end = 0;
  for (;;) {
    if (i + 17 > start.in_window || w + 16 > free.size()) return false;
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const auto tabs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, tab)));
    const auto blanks_here = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, blank)));
    const auto ends =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(here, cr), _mm_cmpeq_epi8(here, lf))));
    unsigned runs = tabs;
    if constexpr (kPack) {
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 1));
      const auto next_in_run = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(next, blank), _mm_cmpeq_epi8(next, tab))));
      runs |= blanks_here & next_in_run;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w), here);
    if ((ends | runs) == 0) {
      i += 16;
      col += 16;
      w += 16;
      if (i >= start.limit || col > lines.longest) return false;
      continue;
    }
    const auto first = static_cast<uint32_t>(std::countr_zero(ends | runs));
    w += first;
    col += first;
    if (ends & (1u << first)) {
      end = i + first;
      if (end >= start.limit) return false;
      break;
    }
    // The run: blanks and TABs up to the first other byte; inside these 16 bytes its length and
    // its TABs come from the masks.
    const uint32_t from = col;
    const unsigned in_run = (blanks_here | tabs) >> first;
    const auto here_len = static_cast<uint32_t>(std::countr_zero(~in_run));
    unsigned run_tabs = (tabs >> first) & ((1u << here_len) - 1);
    uint32_t at = 0;
    for (; run_tabs != 0; run_tabs &= run_tabs - 1) {
      const auto t = static_cast<uint32_t>(std::countr_zero(run_tabs));
      col = (col + t - at) / 8 * 8 + 8;
      at = t + 1;
    }
    col += here_len - at;
    i += first + here_len;
    // A run that reaches the end of the 16 bytes goes on from there.
    if (first + here_len == 16) {
      for (;;) {
        const uint32_t blanks_end = SkipRun(s, i, start.in_window, kBlank);
        col += blanks_end - i;
        i = blanks_end;
        if (i >= start.limit || s[i] != kTab) break;
        col = col / 8 * 8 + 8;
        ++i;
      }
    }
    if (i >= start.limit || col > lines.longest || w + (col - from) + 16 > free.size()) return false;
    uint32_t blanks = col - from;
    // The store of 16 blanks is cut back to their count by the next one.
    if constexpr (kPack) blanks = StoreStops(out, w, from, blanks, tab);
    Fill(out + w, blanks, blank);
    w += blanks;
  }
  if (!EndWindowLine(reader, lines, start, end, col, line)) return false;
  if constexpr (kPack) {
    while (w > 0 && (out[w - 1] == kBlank || out[w - 1] == kTab)) --w;
  }
  written = w;
  return true;
}

// Most runs of blanks come out as they went in: a run of L blanks from column c is packed to
// other bytes only where a TAB would stand for two blanks or more, that is where a tab stop t
// has c + 2 <= t <= c + L, or where the run holds a TAB. So a run needs a look of its own
// only at a blank that follows a blank and stands just before a tab stop, and at a TAB; every
// other byte but a line end is stored as it is.
//
// The marks of 64 bytes of the window, looked at once for all the lines among them.
struct BlockMarks {
  uint32_t at = UINT32_MAX;  // window offset of the first of the bytes
  uint64_t ends = 0;         // CR or LF
  uint64_t tabs = 0;
  uint64_t pairs = 0;  // blanks that follow a blank
};

inline uint64_t Marked(__m128i v) { return static_cast<uint32_t>(_mm_movemask_epi8(v)); }

inline void MarkBlock(const uint8_t* s, uint32_t at, BlockMarks& m) {
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCR));
  const __m128i lf = _mm_set1_epi8(static_cast<char>(kLF));
  const __m128i tab = _mm_set1_epi8(static_cast<char>(kTab));
  const __m128i blank = _mm_set1_epi8(static_cast<char>(kBlank));
  uint64_t ends = 0;
  uint64_t tabs = 0;
  uint64_t blanks = 0;
  for (uint32_t k = 0; k < 64; k += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at + k));
    ends |= Marked(_mm_or_si128(_mm_cmpeq_epi8(here, cr), _mm_cmpeq_epi8(here, lf))) << k;
    tabs |= Marked(_mm_cmpeq_epi8(here, tab)) << k;
    blanks |= Marked(_mm_cmpeq_epi8(here, blank)) << k;
  }
  const uint64_t blank_before = at > 0 && s[at - 1] == kBlank ? 1 : 0;
  m.at = at;
  m.ends = ends;
  m.tabs = tabs;
  m.pairs = blanks & ((blanks << 1) | blank_before);
}

// The bytes of a block that stand just before a tab stop, for the byte at window offset `i` in
// column `col` and the plain bytes after it.
inline uint64_t BeforeStops(uint32_t at, uint32_t i, uint32_t col) {
  return uint64_t{0x0101010101010101} << ((7 + i - col - at) & 7);
}

// One line at levels 1 and 2 as PackInOnePass<true> packs it, from the window `s` of `count`
// bytes, looked at 64 bytes at a time through marks that the lines of a block share. False
// where a look would pass `count`, a store the writer's block, or the line the limits; else
// the line end's window offset in `end`, the line's length in `col` and the packed bytes in `w`.
inline bool PackLineByBlocks(const uint8_t* s, uint32_t count, BlockMarks& m, const WindowLines& lines,
                             uint32_t from_offset, uint32_t limit, std::span<uint8_t> free, uint32_t& end,
                             uint32_t& col, uint32_t& w) {
  const __m128i tab = _mm_set1_epi8(static_cast<char>(kTab));
  const __m128i blank = _mm_set1_epi8(static_cast<char>(kBlank));
  uint8_t* out = free.data();
  uint32_t i = from_offset;
  uint32_t stored_from = i;  // bytes from here to i are stored as they are, one column each
  col = 0;
  w = 0;
  for (;;) {
    if (i + 64 > count || w + 64 > free.size()) return false;
    const uint32_t at = i & ~63u;
    if (at != m.at) MarkBlock(s, at, m);
    const uint32_t p = i - at;
    for (uint32_t k = 0; k < 64; k += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w + k),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + k)));
    const uint64_t events = (m.ends | m.tabs | (m.pairs & BeforeStops(at, i, col))) >> p;
    if (events == 0) {
      i += 64 - p;
      col += 64 - p;
      w += 64 - p;
      if (i >= limit || col > lines.longest) return false;
      continue;
    }
    const auto first = static_cast<uint32_t>(std::countr_zero(events));
    i += first;
    col += first;
    w += first;
    if ((m.ends >> (p + first)) & 1) {
      end = i;
      return end < limit;
    }
    // The run holds the blanks stored as they are before this byte: back to its first one.
    uint32_t back = 0;
    while (i - back > stored_from && s[i - back - 1] == kBlank) ++back;
    i -= back;
    col -= back;
    w -= back;
    const uint32_t from = col;
    for (;;) {
      const uint32_t blanks_end = SkipRun(s, i, count, kBlank);
      col += blanks_end - i;
      i = blanks_end;
      if (i >= limit || s[i] != kTab) break;
      col = col / 8 * 8 + 8;
      ++i;
    }
    if (i >= limit || col > lines.longest || w + (col - from) + 16 > free.size()) return false;
    // Packed as PackInOnePass packs a run; fewer than 8 blanks are left.
    const uint32_t blanks = StoreStops(out, w, from, col - from, tab);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w), blank);
    w += blanks;
    stored_from = i;
  }
}
#endif

// Any line at any level: found through its TABs, expanded where it has them, then packed in
// the writer's block.
bool PackAnyLine(const TextReader& reader, const WindowLines& lines, const WindowStart& start,
                 std::span<uint8_t> free, uint8_t Level, WindowLine& line, uint32_t& written) {
  const uint8_t* s = start.chars;
  uint32_t k = 0;
  uint32_t length = 0;
  // A TAB in the last column before a stop is one blank, so the two lengths may be equal.
  bool tabs = false;
  for (;;) {
    const uint32_t run = FindFirstOfThree(s + k, start.limit - k, kTab, kCR, kLF);
    k += run;
    length += run;
    if (k == start.limit) return false;
    if (s[k] != kTab) break;
    tabs = true;
    length += 8 - length % 8;
    ++k;
  }
  if (length > free.size() || !EndWindowLine(reader, lines, start, k, length, line)) return false;
  uint8_t* out = free.data();
  if (tabs) ExpandTabs(line, out);
  else std::memcpy(out, line.chars, line.count);
  written = line.length;
  if (Level == 0) return true;
  if (Level == 3) HardBlanksToBlanks(out, line.length);
  written = PackChars(out, line.length, out);
  return true;
}

// The line end straight into the block where Write would not flush first.
inline void WriteLineEnd(LineWriter& writer, std::string_view line_end) {
  if (const std::span<uint8_t> rest = writer.Free(); rest.size() >= line_end.size()) {
    // One or two bytes: stored as such, a call of memcpy would cost more.
    rest[0] = static_cast<uint8_t>(line_end[0]);
    if (line_end.size() == 2) rest[1] = static_cast<uint8_t>(line_end[1]);
    writer.Commit(line_end.size());
  } else {
    writer.Write(line_end);
  }
}

#if defined(__SSE2__)
// Levels 1 and 2: the next lines by PackLineByBlocks, as long as it takes them; the reader's
// place is kept here and handed back at the end. What StartWindowLine, EndWindowLine and
// PassWindowLine decide for each line is decided here the same way, in window offsets. True
// when any line was taken.
bool PackLinesByBlocks(TextReader& reader, const WindowLines& lines, LineWriter& writer, std::string_view line_end) {
  if (reader.Index < 1 || reader.Index > reader.Count || reader.Pos >= reader.Size) return false;
  const uint8_t* s = reader.Buffer.Near();
  const uint32_t count = reader.Count;
  // The window offset of the input's end, which may lie beyond the window.
  const int64_t window_pos = int64_t{reader.Pos} - (reader.Index - 1);
  const auto input_end = static_cast<uint32_t>(std::min<int64_t>(int64_t{reader.Size} - window_pos, UINT32_MAX));
  const uint32_t last = std::min(count, input_end);  // lines start before this
  BlockMarks marks;
  auto offset = static_cast<uint32_t>(reader.Index - 1);
  const uint32_t first_offset = offset;
  while (offset < last) {
    const uint32_t limit = std::min(last, offset + lines.max_len);
    const std::span<uint8_t> free = writer.Free();
    uint32_t end = 0;
    uint32_t length = 0;
    uint32_t w = 0;
    if (!PackLineByBlocks(s, count, marks, lines, offset, limit, free, end, length, w) || length > lines.longest)
      break;
    // The line end, and the other one of CR and LF right behind it, which joins it.
    uint32_t next = end + 1;
    if (next < input_end) {
      if (next >= count) break;
      const uint8_t after = s[next];
      next += static_cast<uint32_t>((after == kCR) | (after == kLF)) & static_cast<uint32_t>(after != s[end]);
    }
    // An empty line looks at its own line end, stored at out[0]: one test for all lines.
    const uint8_t* out = free.data();
    if (const uint8_t at_end = out[w != 0 ? w - 1 : 0]; at_end == kBlank || at_end == kTab) {
      while (w > 0 && (out[w - 1] == kBlank || out[w - 1] == kTab)) --w;
    }
    offset = next;
    writer.Commit(w);
    WriteLineEnd(writer, line_end);
  }
  reader.Index = static_cast<int32_t>(offset) + 1;
  reader.Pos = static_cast<int32_t>(window_pos + offset);
  reader.AtEnd = reader.Pos >= reader.Size;
  return offset != first_offset;
}
#endif

}  // namespace

// ReadLine's blocks would all be had and given back, and so would PackLine's: the packed line
// is never longer than the line, and the two fit where the work buffer and the line did. So
// the heap ends as it began and only the bytes written remain, and it stays the same for the
// next line.
bool PackWindowLines(TextReader& reader, LineWriter& writer, uint8_t Level, std::string_view line_end) {
  WindowLines lines;
  if (!MeasureWindowLines(reader, ReadLineSettings{}, lines)) return false;
  bool any = false;
  for (;;) {
#if defined(__SSE2__)
    if (Level == 1 || Level == 2) any |= PackLinesByBlocks(reader, lines, writer, line_end);
#endif
    // The line the blocks did not take, on its own.
    WindowStart start;
    if (!StartWindowLine(reader, lines, start)) break;
    WindowLine line;
    uint32_t written = 0;
    bool packed = false;
#if defined(__SSE2__)
    if (Level == 0) packed = PackInOnePass<false>(reader, lines, start, writer.Free(), line, written);
    if (Level == 1 || Level == 2) packed = PackInOnePass<true>(reader, lines, start, writer.Free(), line, written);
#endif
    if (!packed && !PackAnyLine(reader, lines, start, writer.Free(), Level, line, written)) break;
    PassWindowLine(reader, line);
    any = true;
    writer.Commit(written);
    if (Level == 3 && written == 0) continue;
    WriteLineEnd(writer, line_end);
  }
  return any;
}

}  // namespace quirn::txtpack
