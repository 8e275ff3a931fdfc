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

constexpr uint8_t kTab = 9;
constexpr uint8_t kLF = 10;
constexpr uint8_t kCR = 13;
constexpr uint8_t kBlank = 32;

#if defined(__SSE2__)
// Levels 1 and 2 on a line without TAB, in one pass: 16 bytes at a time are looked at for the
// line end and for pairs of blanks, and stored to `out` ahead of the packed part, which later
// stores and the blank runs overwrite; only the packed part is committed. The line comes out
// as PackChars gives it. False, with nothing committed, at a TAB, or where a load would pass
// the window or a store the writer's block: the general way then takes the line.
bool PackPlainLine(const TextReader& reader, const WindowLines& lines, const WindowStart& start,
                   std::span<uint8_t> free, WindowLine& line, uint32_t& written) {
  const uint8_t* s = start.chars;
  uint8_t* out = free.data();
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCR));
  const __m128i lf = _mm_set1_epi8(static_cast<char>(kLF));
  const __m128i tab = _mm_set1_epi8(static_cast<char>(kTab));
  const __m128i blank = _mm_set1_epi8(static_cast<char>(kBlank));
  uint32_t i = 0;  // next character to look at
  uint32_t w = 0;  // end of the packed part
  uint32_t end = 0;
  for (;;) {
    if (i + 17 > start.in_window || w + 16 > free.size()) return false;
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 1));
    const auto ends = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(here, cr), _mm_cmpeq_epi8(here, lf)), _mm_cmpeq_epi8(here, tab))));
    const auto pairs = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, blank), _mm_cmpeq_epi8(next, blank))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w), here);
    if ((ends | pairs) == 0) {
      i += 16;
      w += 16;
      if (i >= start.limit) return false;
      continue;
    }
    const auto first = static_cast<uint32_t>(std::countr_zero(ends | pairs));
    w += first;
    if (ends & (1u << first)) {
      end = i + first;
      if (end >= start.limit || s[end] == kTab) return false;
      break;
    }
    // A run of two or more blanks at j: a TAB for each stop it reaches, as PackChars does.
    const uint32_t j = i + first;
    i = SkipRun(s, j + 2, start.in_window, kBlank);
    if (i >= start.limit || w + (i - j) + 16 > free.size()) return false;
    uint32_t blanks = i - j;
    const uint32_t d = TabDistance(static_cast<uint16_t>(j + 1));
    if (blanks >= d) {
      out[w++] = d != 1 ? kTab : kBlank;
      blanks -= d;
      const uint32_t tabs = blanks / 8;
      std::memset(out + w, kTab, tabs);
      w += tabs;
      blanks %= 8;
    }
    std::memset(out + w, kBlank, blanks);
    w += blanks;
  }
  if (!EndWindowLine(reader, lines, start, end, end, line)) return false;
  while (w > 0 && (out[w - 1] == kBlank || out[w - 1] == kTab)) --w;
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
    if (Level == 1 || Level == 2) packed = PackPlainLine(reader, lines, start, writer.Free(), line, written);
#endif
    if (!packed && !PackAnyLine(reader, lines, start, writer.Free(), Level, line, written)) break;
    PassWindowLine(reader, line);
    writer.Commit(written);
    if (written > 0 || Level != 3) writer.Write(line_end);
    any = true;
  }
  return any;
}

}  // namespace quirn::txtpack
