#pragma once
// The adaptive code of the compressed text stream, run in step by the compressor and the decoder.
//
// 321 symbols: 0 to 255 are literal bytes, 256 to 320 a match of (symbol - 253) bytes followed
// by a 12-bit position. The code tree has 641 nodes kept in order of non-decreasing count, with
// the two children of every inner node at an even index and the odd index after it, so the bit
// that leads to a node is the low bit of its index.
//
// Because siblings always share their parent, one parent entry per sibling pair is enough; the
// table of leaves maps each symbol to the node that holds it. Together they carry exactly the
// parent links of the usual layout in 642 fewer bytes, which keeps the decoder's work area small.
#include <array>
#include <cstdint>

namespace quirn::selfshow {

inline constexpr int kSymbolCount = 321;
inline constexpr int kNodeCount = 2 * kSymbolCount - 1;  // T
inline constexpr int kRoot = kNodeCount - 1;             // R
inline constexpr uint16_t kMaxCount = 0x8000;
inline constexpr int kFirstMatchSymbol = 256;
inline constexpr int kMatchSymbolBias = 253;  // match length = symbol - 253
inline constexpr int kEndPosition = 4095;
// Counts below this keep a guess of where their run of nodes ends.
inline constexpr unsigned kGuessedCounts = 32;

struct CodeModel {
  uint16_t freq[kNodeCount + 1];  // freq[T] is the sentinel 0xFFFF that stops upward scans
  uint16_t son[kNodeCount];       // inner node: its first child; leaf: symbol + T
  uint16_t pair_parent[(kNodeCount + 1) / 2];  // parent of nodes 2k and 2k+1; the root's is 0
  uint16_t leaf[kSymbolCount];                 // node that holds symbol s
  // For a count below kGuessedCounts: the place the last search for the end of that count's
  // nodes found, less one (the node found there has just been counted up). Only a guess, checked
  // before use: other nodes of the count may have been counted up since.
  uint16_t run_end[kGuessedCounts];

  uint16_t Parent(int node) const { return pair_parent[node >> 1]; }
};

void StartModel(CodeModel& model);

// The halving step: makes every leaf count even by counting each odd leaf once more (in
// ascending symbol order), then halves every node's count. The tree keeps its shape.
void Rescale(CodeModel& model);

// The last node of the run of nodes of equal count that goes on past `first` + 1, which is then
// counted up by the caller.
inline unsigned EndOfEqualCounts(CodeModel& model, unsigned first) {
  const uint16_t* const freq = model.freq;
  const unsigned count = freq[first];
  // Small counts come in long runs at the start of a text, and the run a search finds has
  // mostly not changed by the next search for the same count, but for its last node.
  if (count < kGuessedCounts) {
    const unsigned guess = model.run_end[count];
    if (freq[guess] == count && freq[guess + 1] != count) {
      model.run_end[count] = static_cast<uint16_t>(guess - 1);
      return guess;
    }
  }
  // The counts are in order, so the nodes of one count are one run: its end is found in growing
  // steps and then by halving, as runs of hundreds of unused symbols' leaves are common at the
  // start of a text. The sentinel's count ends every run.
  unsigned l = first + 1;
  unsigned past = l + 1;  // freq[l] == count; past: the first node not known to be in the run
  for (unsigned step = 2; freq[past] == count; step <<= 1) {
    l = past;
    past = l + step < kNodeCount ? l + step : kNodeCount;
  }
  while (past - l > 1) {
    const unsigned middle = (l + past) >> 1;
    if (freq[middle] == count) l = middle;
    else past = middle;
  }
  if (count < kGuessedCounts) model.run_end[count] = static_cast<uint16_t>(l - 1);
  return l;
}

// Keeps a value loaded from the 16-bit tables in a full register on a 386, where GCC would
// otherwise narrow it for a 16-bit compare or store and copy it through the stack for its other
// uses. Emits nothing.
inline void KeepWide(unsigned& value) {
#if defined(__i386__)
  asm("" : "+r"(value));
#else
  (void)value;
#endif
}

// The subtree that stood at some other place now hangs at `place`: its root's parent link
// follows it, in the pair table for an inner node or in the leaf table for a leaf.
inline void HangAt(CodeModel& model, unsigned subtree, unsigned place) {
  if (subtree < kNodeCount) {
    model.pair_parent[subtree >> 1] = static_cast<uint16_t>(place);
  } else {
    model.leaf[subtree - kNodeCount] = static_cast<uint16_t>(place);
  }
}

// The subtrees at `node` and at `l` change places; the parent links of the two places stay.
[[gnu::always_inline]] inline void ExchangeSubtrees(CodeModel& model, unsigned node, unsigned l) {
  unsigned i = model.son[node];
  unsigned j = model.son[l];
  KeepWide(i);
  KeepWide(j);
  model.son[l] = static_cast<uint16_t>(i);
  model.son[node] = static_cast<uint16_t>(j);
  HangAt(model, i, l);
  HangAt(model, j, node);
}

// The count at `node` equals the one above it: the node changes places with the highest node of
// that count (its subtree goes with it) and the place it now has is returned.
[[gnu::always_inline]] inline unsigned MoveAboveEqualCounts(CodeModel& model, unsigned node) {
  unsigned l = node + 1;
  if (model.freq[l + 1] == model.freq[node]) l = EndOfEqualCounts(model, l);
  ExchangeSubtrees(model, node, l);
  return l;
}

// One more count on every node from `node` up to the root, each moved above the nodes of its
// old count first; the root's pair entry 0 ends the climb.
inline void CountUpFrom(CodeModel& model, unsigned node) {
  do {
    if (model.freq[node] == model.freq[node + 1]) node = MoveAboveEqualCounts(model, node);
    ++model.freq[node];
    node = model.pair_parent[node >> 1];
  } while (node != 0);
}

// UpdateModel for the symbol whose leaf is `node`, inline for the decoder's loop.
inline void UpdateModelAtLeaf(CodeModel& model, unsigned node, int symbol) {
  if (model.freq[kRoot] == kMaxCount) {
    Rescale(model);
    node = model.leaf[symbol];
  }
  CountUpFrom(model, node);
}

// Counts one more occurrence of `symbol`; halves all counts first when the root has reached
// kMaxCount.
void UpdateModel(CodeModel& model, int symbol);

// The same as UpdateModel for a symbol whose leaf and the nodes above it, short of the root,
// are path[depth - 1], path[depth - 2] ... path[0], as read just before (path[depth - 1] is the
// leaf): the walk up then needs no parent links until a node changes places.
void UpdateModelOnPath(CodeModel& model, int symbol, const uint16_t* path, int depth);

// Number of bits of the current code of `symbol` (the depth of its leaf).
int CodeLength(const CodeModel& model, int symbol);

// The fixed prefix code of a position's high six bits: `code` holds the bits in stream order
// from bit 0 on.
struct PositionCodeEntry {
  uint8_t length;
  uint8_t code;
};
extern const std::array<PositionCodeEntry, 64> kPositionCode;

}  // namespace quirn::selfshow
