// Reading lines backward must give exactly the lines that reading forward gives, in every
// layout: the viewer scrolls up through them.
#include <gtest/gtest.h>

#include <random>

#include "platform/machine.hpp"
#include "viewmod/line_ring.hpp"

namespace quirn::viewmod {
namespace {

// One way of dividing the text into lines. The name appears only in failure messages.
struct Layout {
  const char* name;
  uint16_t width;
  bool word_wrap;
  bool raw;
};

class LineRingTest : public ::testing::Test {
 protected:
  LineRingTest() {
    MachineOptions o;
    o.console = &out_;
    m_ = std::make_unique<Machine>(std::move(o));
  }

  // Puts a new viewer state over the text. The state points into text_, so the reference and all
  // positions hold only until the next call. The size is kept in 16 bits, which limits a text to
  // 65535 bytes.
  ViewerState& Over(const std::string& text, const Layout& layout) {
    s_ = std::make_unique<ViewerState>();
    text_.assign(text.begin(), text.end());
    s_->view.TextBuffer = FarBytes(text_.data());
    s_->file.TextSize = static_cast<uint16_t>(text.size());
    // The reader is given the buffer and the size, so both have to be set before it is made.
    s_->view.reader.emplace(m_->runtime, s_->view.TextBuffer, s_->file.TextSize, true);
    s_->view.WrapWidth = layout.width;
    s_->view.word_wrap = layout.word_wrap;
    s_->view.RawDisplay = layout.raw;
    return *s_;
  }

  // Members are destroyed from the last to the first: the state goes before the bytes and the
  // machine it uses, and the machine before the console it writes to.
  StringOutputSink out_;
  std::unique_ptr<Machine> m_;
  std::vector<uint8_t> text_;
  std::unique_ptr<ViewerState> s_;
};

// Mixes words with single, paired and doubled line ends. The final resize may cut a piece, so a
// text can also end between CR and LF.
std::string RandomText(std::mt19937& rng, size_t size) {
  static const std::string pieces[] = {"word", " ", "  ", "\r\n", "\n\r", "\r", "\n", "\r\r", "\n\n", "\t",
                                       "a-b", "longerwordwithoutbreaks", ",", "\r\n\r\n", "x"};
  std::string text;
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  while (text.size() < size) text += pieces[pick(rng)];
  text.resize(size);
  return text;
}

// Width 1 and the narrow widths force breaks inside words. The other tests take the first entry as
// the ordinary layout, so it should stay in front.
const Layout kLayouts[] = {
    {"word wrap at 80", 80, true, false}, {"word wrap at 7", 7, true, false}, {"wrap at 5", 5, false, false},
    {"width 1", 1, true, false},          {"no wrap", kNoWrap, false, false}, {"raw at 80", 80, false, true},
    {"raw at 3", 3, false, true},
};

TEST_F(LineRingTest, BackwardReadingFindsTheLinesOfForwardReading) {
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    const std::string text = RandomText(rng, 20 + rng() % 400);
    for (const Layout& layout : kLayouts) {
      ViewerState& s = Over(text, layout);
      // A small ring makes most of the lines pass through it, so that RingDown and RingUp have to
      // read new lines instead of showing stored ones.
      s.layout.rows = 3;
      // Forward from the start, as the ring fills.
      std::vector<int32_t> starts{0};
      std::vector<int32_t> numbers{1};
      FillRingFrom(s, 0, 1);
      // Each step moves the ring down by one line, and record 0 is then the new top line. The
      // starts come out in ascending order, which the binary searches below rely on.
      while (RingDown(s)) {
        starts.push_back(Rec(s, 0).pos);
        numbers.push_back(Rec(s, 0).line);
      }
      for (size_t i = 1; i < starts.size(); ++i) {
        ASSERT_EQ(PreviousLineStart(s, starts[i]), starts[i - 1]) << layout.name << " round " << round << " line " << i;
        ASSERT_EQ(LineNumberAt(s, starts[i]), numbers[i]) << layout.name << " line " << i;
      }
      // And back up through the ring: the same lines with the same numbers.
      for (size_t i = starts.size() - 1; i-- > 0;) {
        ASSERT_TRUE(RingUp(s)) << layout.name;
        ASSERT_EQ(Rec(s, 0).pos, starts[i]) << layout.name << " round " << round;
        ASSERT_EQ(Rec(s, 0).line, numbers[i]) << layout.name;
      }
      EXPECT_FALSE(RingUp(s));
      // Every byte belongs to the line whose start is the last one at or before it.
      for (int32_t p = 0; p < static_cast<int32_t>(text.size()); ++p) {
        const int32_t start = LineStartContaining(s, p);
        const auto it = std::upper_bound(starts.begin(), starts.end(), p);
        const bool in_line_end = text[static_cast<size_t>(p)] == '\r' || text[static_cast<size_t>(p)] == '\n';
        // A byte of a line end may be assigned to a neighbouring line, so outside raw layouts it
        // only has to give some line's start or the end of the text. Raw layouts are held to the
        // exact line for each byte.
        if (!in_line_end || layout.raw) {
          ASSERT_EQ(start, *(it - 1)) << layout.name << " byte " << p;
        }
        ASSERT_TRUE(std::binary_search(starts.begin(), starts.end(), start) || start == s.file.TextSize)
            << layout.name << " byte " << p;
      }
    }
  }
}

TEST_F(LineRingTest, LastScreenEndsWithTheLastLine) {
  std::string text;
  for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\r\n";
  for (const int32_t furthest : {0, 300, 560}) {
    ViewerState& s = Over(text, kLayouts[0]);
    s.layout.rows = 25;
    FillRingFrom(s, 0, 1);
    s.view.furthest_pos = LineStartContaining(s, furthest);
    s.view.furthest_line = LineNumberAt(s, s.view.furthest_pos);
    int32_t pos = 0, line = 0;
    LastScreenStart(s, pos, line);
    EXPECT_EQ(line, 60 - 23) << furthest;
    EXPECT_EQ(LineNumberAt(s, pos), line);
  }
}

// The heap holds exactly the ring's lines: a ring made smaller gives the lines it drops back.
TEST_F(LineRingTest, TheHeapHoldsTheRingsLinesAndNoMore) {
  std::string text;
  for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\r\n";
  ViewerState& s = Over(text, kLayouts[0]);
  // Adds up what the stored lines should take: the length plus 2, rounded up to a multiple of 8,
  // so a line of 7 characters takes 16 bytes.
  const auto held = [&] {
    uint32_t bytes = 0;
    for (size_t i = 0; i < s.view.ring.size(); ++i)
      if (s.view.ring[i].HasText()) bytes += (s.view.ring[i].text.Length() + 2u + 7u) / 8u * 8u;
    return bytes;
  };
  // The same state is filled again for each size. The sizes fall first, so lines must be given
  // back, and the last one grows the ring again.
  for (const uint16_t rows : {50, 25, 10, 2, 30}) {
    s.layout.rows = rows;
    FillRingFrom(s, 0, 1);
    ASSERT_EQ(s.view.ring.size(), rows + 2u);
    EXPECT_EQ(m_->runtime.heap().Used(), held()) << rows;
  }
}

}  // namespace
}  // namespace quirn::viewmod
