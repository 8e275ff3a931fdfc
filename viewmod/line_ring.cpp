#include "viewmod/line_ring.hpp"

#include <array>

#include "txtpack/line_reader/byte_scan.hpp"

namespace quirn::viewmod {

namespace {

// The starts (position, line number) of the last lines seen, at most kMaxRingRecords of them;
// added at either end, taken from the front.
class StartQueue {
 public:
  struct Start {
    int32_t pos, line;
  };
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const Start& front() const { return items_[first_]; }
  void push_back(Start v) {
    items_[(first_ + count_) % items_.size()] = v;
    ++count_;
  }
  void push_front(Start v) {
    first_ = (first_ + items_.size() - 1) % items_.size();
    items_[first_] = v;
    ++count_;
  }
  void pop_front() {
    first_ = (first_ + 1) % items_.size();
    --count_;
  }

 private:
  std::array<Start, kMaxRingRecords> items_{};
  size_t first_ = 0;
  size_t count_ = 0;
};

constexpr uint8_t kCR = 13, kLF = 10;

bool IsLineEnd(uint8_t c) { return c == kCR || c == kLF; }

// Reads the line at `pos` into `rec`; below the end of the text the record holds no text.
void ReadRecord(ViewerState& s, LineRecord& rec, int32_t pos, int32_t line) {
  rec.pos = pos;
  rec.line = line;
  if (pos >= s.file.TextSize) {
    rec.text = txtpack::LongString();
    rec.next = s.file.TextSize;
    rec.ended_by_line_end = false;
    return;
  }
  s.view.reader->Seek(pos);
  txtpack::ReadLine(rec.text, *s.view.reader, LineSettings(s));
  rec.next = s.view.reader->Pos;
  rec.ended_by_line_end = !s.view.RawDisplay && IsLineEnd(s.view.TextBuffer[rec.next - 1]);
}

int32_t RawWidth(const ViewerState& s) { return s.view.WrapWidth == 0 ? 1 : s.view.WrapWidth; }

int32_t NumberAfter(const ViewerState& s, const LineRecord& rec) {
  if (s.view.RawDisplay) return LineNumberAt(s, rec.next);
  return rec.line + (rec.ended_by_line_end ? 1 : 0);
}

// The end of the line that starts at `pos`.
int32_t NextLineStart(ViewerState& s, int32_t pos) {
  LineRecord scratch;
  ReadRecord(s, scratch, pos, 1);
  return scratch.next;
}

// The start of the run of bytes without line ends that holds p - 1: a line start in every
// layout, since lines never run across a line end.
int32_t ParagraphStart(const ViewerState& s, int32_t p) {
  if (p <= 0) return p;
  return static_cast<int32_t>(txtpack::EndOfLastOfTwo(s.view.TextBuffer, static_cast<uint32_t>(p), kCR, kLF));
}

// The display line of the paragraph at `from` that ends at `q` or holds the byte before it.
int32_t LineOfParagraphBefore(ViewerState& s, int32_t from, int32_t q) {
  int32_t pos = from;
  for (;;) {
    const int32_t next = NextLineStart(s, pos);
    if (next >= q || next <= pos) return pos;
    pos = next;
  }
}

// Line-end tokens of the run of CR and LF bytes at `a`, as ReadLine pairs them (CR LF and LF CR
// are one line end, CR CR two); calls f(start) for each token that starts below `limit`.
template <typename F>
void EachLineEnd(const ViewerState& s, int32_t a, int32_t limit, F f) {
  const FarBytes text = s.view.TextBuffer;
  const int32_t size = s.file.TextSize;
  int32_t i = a;
  while (i < limit && i < size && IsLineEnd(text[i])) {
    f(i);
    const uint8_t c = text[i++];
    if (i < size && IsLineEnd(text[i]) && text[i] != c) ++i;
  }
}

}  // namespace

txtpack::ReadLineSettings LineSettings(const ViewerState& s) {
  txtpack::ReadLineSettings r;
  r.MaxLineLength = s.view.WrapWidth;
  r.CutAtBreak = s.view.word_wrap && !s.view.RawDisplay && Wrapping(s);
  r.RawMode = s.view.RawDisplay;
  return r;
}

bool Wrapping(const ViewerState& s) { return s.view.WrapWidth < kNoWrap; }

LineRecord& Rec(ViewerState& s, size_t i) { return s.view.ring[(s.view.head + i) % s.view.ring.size()]; }
const LineRecord& Rec(const ViewerState& s, size_t i) { return s.view.ring[(s.view.head + i) % s.view.ring.size()]; }

void FillRingFrom(ViewerState& s, int32_t pos, int32_t line) {
  s.view.ring.resize(s.layout.rows + 2u);
  s.view.head = 0;
  for (size_t i = 0; i < s.view.ring.size(); ++i) {
    LineRecord& rec = s.view.ring[i];
    if (i == 0) {
      ReadRecord(s, rec, pos, line);
    } else {
      const LineRecord& prev = s.view.ring[i - 1];
      ReadRecord(s, rec, prev.next, NumberAfter(s, prev));
    }
  }
}

bool RingDown(ViewerState& s) {
  if (!Rec(s, 1).HasText()) return false;
  const LineRecord& last = Rec(s, s.view.ring.size() - 1);
  const int32_t pos = last.next;
  const int32_t line = last.HasText() ? NumberAfter(s, last) : last.line;
  LineRecord& leaving = Rec(s, 0);
  ReadRecord(s, leaving, pos, line);
  s.view.head = (s.view.head + 1) % s.view.ring.size();
  return true;
}

bool RingUp(ViewerState& s) {
  const LineRecord& top = Rec(s, 0);
  if (top.pos <= 0) return false;
  const int32_t pos = PreviousLineStart(s, top.pos);
  const int32_t top_line = top.line;
  LineRecord& bottom = Rec(s, s.view.ring.size() - 1);
  ReadRecord(s, bottom, pos, 1);
  bottom.line = s.view.RawDisplay ? LineNumberAt(s, pos) : top_line - (bottom.ended_by_line_end ? 1 : 0);
  s.view.head = (s.view.head + s.view.ring.size() - 1) % s.view.ring.size();
  return true;
}

int32_t PreviousLineStart(ViewerState& s, int32_t q) {
  if (q <= 0) return 0;
  if (s.view.RawDisplay) return (q - 1) / RawWidth(s) * RawWidth(s);
  const FarBytes text = s.view.TextBuffer;
  int32_t a = q;
  while (a > 0 && IsLineEnd(text[a - 1])) --a;
  if (a < q) {
    int tokens = 0;
    int32_t last = a;
    EachLineEnd(s, a, q, [&](int32_t start) {
      ++tokens;
      last = start;
    });
    // Two line ends in a row hold an empty line, which starts where its line end does.
    if (tokens >= 2 || a == 0) return tokens >= 2 ? last : 0;
    return LineOfParagraphBefore(s, ParagraphStart(s, a), a + 1);
  }
  return LineOfParagraphBefore(s, ParagraphStart(s, q), q);
}

int32_t LineStartContaining(ViewerState& s, int32_t p) {
  if (p <= 0) return 0;
  if (p >= s.file.TextSize) p = s.file.TextSize;
  if (s.view.RawDisplay) return p / RawWidth(s) * RawWidth(s);
  const FarBytes text = s.view.TextBuffer;
  if (IsLineEnd(text[p - 1])) {
    // Inside or right after a run of line ends: lines start after each of its tokens, so the
    // first token start at or after p, or the run's end.
    int32_t a = p;
    while (a > 0 && IsLineEnd(text[a - 1])) --a;
    int32_t boundary = p;
    while (boundary < s.file.TextSize && IsLineEnd(text[boundary])) ++boundary;
    EachLineEnd(s, a, s.file.TextSize, [&](int32_t start) {
      if (start >= p && start < boundary) boundary = start;
    });
    return boundary;
  }
  return LineOfParagraphBefore(s, ParagraphStart(s, p), p + 1);
}

int32_t LineNumberAt(const ViewerState& s, int32_t pos) {
  if (s.view.RawDisplay) return pos / RawWidth(s) + 1;
  const FarBytes text = s.view.TextBuffer;
  const int32_t size = s.file.TextSize;
  int32_t line = 1;
  int32_t i = 0;
  while (i < pos && i < size) {
    const uint8_t c = text[i++];
    if (IsLineEnd(c)) {
      ++line;
      if (i < size && IsLineEnd(text[i]) && text[i] != c) ++i;
    }
  }
  return line;
}

void LastScreenStart(ViewerState& s, int32_t& pos, int32_t& line) {
  const size_t keep = s.layout.rows > 1 ? s.layout.rows - 1u : 1u;
  StartQueue starts;
  LineRecord rec;
  int32_t p = s.view.furthest_pos, n = s.view.furthest_line;
  while (p < s.file.TextSize) {
    ReadRecord(s, rec, p, n);
    starts.push_back({p, n});
    if (starts.size() > keep) starts.pop_front();
    if (rec.next <= p) break;
    n = NumberAfter(s, rec);
    p = rec.next;
  }
  if (starts.empty() && s.file.TextSize > 0) {
    const int32_t last = PreviousLineStart(s, s.file.TextSize);
    starts.push_back({last, LineNumberAt(s, last)});
  }
  if (starts.empty()) starts.push_back({0, 1});
  while (starts.size() < keep && starts.front().pos > 0) {
    const int32_t prev = PreviousLineStart(s, starts.front().pos);
    ReadRecord(s, rec, prev, 1);
    const int32_t prev_line =
        s.view.RawDisplay ? LineNumberAt(s, prev) : starts.front().line - (rec.ended_by_line_end ? 1 : 0);
    starts.push_front({prev, prev_line});
  }
  pos = starts.front().pos;
  line = starts.front().line;
}

}  // namespace quirn::viewmod
