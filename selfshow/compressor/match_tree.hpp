#pragma once
// The compressor's dictionary: a ring of recent text and one binary search tree per first byte
// over the 67-byte strings that start at its positions.
#include <cstdint>

namespace quirn::selfshow {

inline constexpr int kRingSize = 4162;  // 4,095 dictionary positions, the current one, 66 ahead
inline constexpr int kMaxMatch = 67;
inline constexpr int kMinMatch = 3;
inline constexpr int kMirror = kMaxMatch - 1;  // bytes of the ring's start copied behind its end
inline constexpr uint16_t kNil = kRingSize;    // link to no node

inline constexpr int kTreeSlots = kRingSize + 257;  // positions, kNil, and one root per byte

struct MatchTree {
  // Left child of slot n at 2n, right child at 2n + 1, so a search step picks its link by
  // index. Slot kNil is scratch; slot kRingSize + 1 + b is the root of first byte b, which
  // uses only its right link.
  // The ring first: at the structure's own address, it needs no register of its own in the
  // search loops.
  uint8_t ring[kRingSize + kMirror];
  uint16_t child[2 * kTreeSlots];
  uint16_t parent[kRingSize + 1];  // kNil: not in a tree; parent[kNil] is scratch
  uint16_t match_pos;              // best match of the last search
};

// Empties every tree.
void ClearTrees(MatchTree& tree);

// Inserts ring position `r` and returns the longest match found among the strings met on the
// way, with its position in match_pos; of equally long ones the nearest behind `r`. When none
// reaches 3 bytes it returns 2 and match_pos means nothing. A string equal in all 67 bytes is
// replaced by `r`.
int InsertString(MatchTree& tree, unsigned r);

// Inserts `r` as InsertString does, for a position whose match is not wanted.
void InsertOnly(MatchTree& tree, unsigned r);

// Inserts `first` and then `second`, whose first bytes differ, so that they go into different
// trees. With `search` it returns the result of `second` as InsertString does, else 2.
int InsertTwo(MatchTree& tree, unsigned first, unsigned second, bool search);

// Removes ring position `p`, whose bytes are about to be overwritten, if it is in a tree.
void DeleteString(MatchTree& tree, unsigned p);

}  // namespace quirn::selfshow
