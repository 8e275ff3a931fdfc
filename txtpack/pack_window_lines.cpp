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
    if constexpr (kPack) {
      // A TAB for each stop the run reaches, the first one a blank when it is one column away;
      // the stores of 16 TABs and 16 blanks are cut back to their counts by the next ones.
      const uint32_t d = TabDistance(static_cast<uint16_t>(from + 1));
      const uint32_t stops = blanks >= d ? 1 + (blanks - d) / 8 : 0;
      blanks = blanks >= d ? (blanks - d) % 8 : blanks;
      if (stops > 16) Fill(out + w, stops, tab);
      else _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w), tab);
      out[w] = d != 1 ? kTab : kBlank;
      w += stops;
    }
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

}  // namespace

// ReadLine's blocks would all be had and given back, and so would PackLine's: the packed line
// is never longer than the line, and the two fit where the work buffer and the line did. So
// the heap ends as it began and only the bytes written remain, and it stays the same for the
// next line.
bool PackWindowLines(TextReader& reader, LineWriter& writer, uint8_t Level, std::string_view line_end) {
  WindowLines lines;
  if (!MeasureWindowLines(reader, ReadLineSettings{}, lines)) return false;
  bool any = false;
  WindowStart start;
  while (StartWindowLine(reader, lines, start)) {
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
    if (written == 0 && Level == 3) continue;
    // The line end straight into the block where Write would not flush first.
    if (const std::span<uint8_t> rest = writer.Free(); rest.size() >= line_end.size()) {
      // One or two bytes: stored as such, a call of memcpy would cost more.
      rest[0] = static_cast<uint8_t>(line_end[0]);
      if (line_end.size() == 2) rest[1] = static_cast<uint8_t>(line_end[1]);
      writer.Commit(line_end.size());
    } else {
      writer.Write(line_end);
    }
  }
  return any;
}

}  // namespace quirn::txtpack
