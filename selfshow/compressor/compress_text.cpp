#include "selfshow/compressor/compress_text.hpp"

#include <cstddef>
#include <cstring>
#include <new>

#include "selfshow/format/code_model.hpp"
#include "selfshow/compressor/match_tree.hpp"
#include "selfshow/compressor/stream_writer.hpp"

namespace quirn::selfshow {

namespace {

constexpr uint16_t kWorkSize = 50641;

// The work area, from its first 16-byte boundary on.
struct CompressorState {
  CodeModel model;
  ReadRoutine read;
  StreamWriter out;  // also holds the write routine and the user data
  uint16_t read_count;
  uint8_t in_buffer[kBlockSize];
  uint16_t in_pos;  // next byte to hand out
  uint16_t in_end;  // end of the valid bytes; short of the block once the input has ended
  MatchTree tree;
};
static_assert(sizeof(CompressorState) + 15 <= kWorkSize);

constexpr int kEndOfInput = -1;
constexpr int kReadFailed = -2;

// The next input byte, kEndOfInput, or kReadFailed with the routine's result in `failure`.
inline int GetByte(CompressorState& st, uint16_t& failure) {
  if (st.in_pos < st.in_end) return st.in_buffer[st.in_pos++];
  if (st.in_end != kBlockSize) return kEndOfInput;
  st.read_count = kBlockSize;
  if (const uint16_t result = st.read(st.out.user_data, st.in_buffer, &st.read_count)) {
    failure = result;
    return kReadFailed;
  }
  // A count of 0 leaves the buffer as used up, so a later request asks again.
  if (st.read_count == 0) return kEndOfInput;
  st.in_end = st.read_count < kBlockSize ? st.read_count : kBlockSize;
  st.in_pos = 1;
  return st.in_buffer[0];
}

// The next byte for the look-ahead: 0 once the input has ended, when the look-ahead shrinks
// instead; kReadFailed with the routine's result in `failure`.
inline int TakeByte(CompressorState& st, int& lookahead, uint16_t& failure) {
  if (lookahead != kMaxMatch) {
    --lookahead;
    return 0;
  }
  const int c = GetByte(st, failure);
  if (c != kEndOfInput) return c;
  --lookahead;
  return 0;
}

// The ring position the look-ahead's newest byte goes to when `current` is the position to
// code: it held the oldest string.
inline unsigned AheadOf(unsigned current) {
  const unsigned ahead = current + kMirror;
  return ahead >= kRingSize ? ahead - kRingSize : ahead;
}

inline void Store(MatchTree& tree, unsigned ahead, int c) {
  tree.ring[ahead] = static_cast<uint8_t>(c);
  if (ahead < kMirror) tree.ring[ahead + kRingSize] = static_cast<uint8_t>(c);
}

}  // namespace

uint16_t CompressWorkSize() { return kWorkSize; }

uint16_t CompressText(void* user_data, ReadRoutine read, WriteRoutine write, void* work_area) {
  const auto address = reinterpret_cast<uintptr_t>(work_area);
  void* const aligned = reinterpret_cast<void*>((address + 15) & ~uintptr_t{15});
  CompressorState& st = *new (aligned) CompressorState;

  st.read = read;
  StartOutput(st.out, write, user_data);
  st.in_pos = kBlockSize;
  st.in_end = kBlockSize;
  StartModel(st.model);
  MatchTree& tree = st.tree;
  ClearTrees(tree);
  // Bytes past the end of the input take part in string comparisons near the end; they read
  // as 0, so the stream depends on the input alone.
  std::memset(tree.ring, 0, sizeof tree.ring);

  uint16_t failure = 0;
  int lookahead = 0;
  while (lookahead < kMaxMatch) {
    const int c = GetByte(st, failure);
    if (c == kReadFailed) return failure;
    if (c == kEndOfInput) break;
    tree.ring[lookahead++] = static_cast<uint8_t>(c);
  }
  unsigned current = 0;
  int length = InsertString(tree, current);

  while (lookahead != 0) {
    if (length > lookahead) length = lookahead;
    int steps = 1;
    if (length < kMinMatch) {
      if ((failure = EncodeSymbol(st.out, st.model, tree.ring[current]))) return failure;
    } else {
      if ((failure = EncodeSymbol(st.out, st.model, length + kMatchSymbolBias))) return failure;
      int d = static_cast<int>(current) - 1 - tree.match_pos;
      if (d < 0) d += kRingSize;
      if ((failure = EncodePosition(st.out, static_cast<unsigned>(d)))) return failure;
      steps = length;
    }
    // Two positions at once when their insertions cannot meet: they go into different trees,
    // and the string deleted between them is not in the first one's way. The new byte then
    // lies in no string the first insertion compares. A position that cannot go with the next
    // one goes in alone, and the next waits for a partner in turn.
    bool waiting = false;
    unsigned first = 0;
    while (steps > 0) {
      const unsigned next = current + 1 == kRingSize ? 0 : current + 1;
      const unsigned ahead = AheadOf(next);
      if (waiting && (tree.ring[first] == tree.ring[next] ||
                      (tree.ring[ahead] == tree.ring[first] && tree.parent[ahead] != kNil))) {
        InsertOnly(tree, first);
        waiting = false;
      }
      const int c = TakeByte(st, lookahead, failure);
      if (c == kReadFailed) return failure;
      current = next;
      Store(tree, ahead, c);
      DeleteString(tree, ahead);
      --steps;
      if (waiting) {
        length = InsertTwo(tree, first, current, steps == 0);
        waiting = false;
      } else if (steps == 0) {
        length = InsertString(tree, current);
      } else {
        first = current;
        waiting = true;
      }
    }
  }

  if ((failure = EncodeSymbol(st.out, st.model, kFirstMatchSymbol))) return failure;
  if ((failure = EncodePosition(st.out, kEndPosition))) return failure;
  return FinishOutput(st.out);
}

}  // namespace quirn::selfshow
