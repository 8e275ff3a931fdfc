#include "selfshow/match_tree.hpp"

#include <bit>
#include <cstring>

namespace quirn::selfshow {

// The string comparisons read 8 bytes at a time as little-endian words.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr int kLeft = 0;
constexpr int kRight = 1;

inline uint16_t& Link(MatchTree& t, unsigned node, int side) { return t.child[2 * node + side]; }

// Compares two strings of `length` bytes: returns the number of equal leading bytes (length
// when all are equal) and sets `higher` when `b` is the greater at the first difference, as
// unsigned bytes.
inline int Compare(const uint8_t* a, const uint8_t* b, int length, int& higher) {
  int i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) {
      // Byte-swapped, the first differing byte is the most significant one.
      higher = __builtin_bswap64(x) < __builtin_bswap64(y);
      return i + (std::countr_zero(x ^ y) >> 3);
    }
  }
  for (; i < length; ++i) {
    if (a[i] != b[i]) {
      higher = a[i] < b[i];
      return i;
    }
  }
  return length;
}

// Distance back from `r` to `p` on the ring: positions past `r` lie behind the wrap.
inline unsigned DistanceBack(unsigned r, unsigned p) { return r > p ? r - p : r + kRingSize - p; }

// Points the link of `p`'s parent that led to `p` at `q` instead.
inline void Relink(MatchTree& t, unsigned p, uint16_t q) {
  const uint16_t up = t.parent[p];
  if (Link(t, up, kRight) == p) {
    Link(t, up, kRight) = q;
  } else {
    Link(t, up, kLeft) = q;
  }
}

inline uint64_t Head(const uint8_t* at) {
  uint64_t word;
  std::memcpy(&word, at, 8);
  return word;
}

// The rest of a comparison whose first 8 bytes are equal, kept out of the search loop:
// returns the number of equal bytes times 2, plus 1 when r's string is the greater.
[[gnu::noinline]] int CompareTail(const uint8_t* ring, unsigned p, unsigned r) {
  int higher = 0;
  const int equal = 8 + Compare(ring + p + 8, ring + r + 8, kMaxMatch - 8, higher);
  return 2 * equal + higher;
}

// Same string: the newer position `r` takes the place of the older `p`.
void Replace(MatchTree& t, unsigned p, unsigned r) {
  const uint16_t left = Link(t, p, kLeft);
  const uint16_t right = Link(t, p, kRight);
  t.parent[r] = t.parent[p];
  Link(t, r, kLeft) = left;
  Link(t, r, kRight) = right;
  t.parent[left] = static_cast<uint16_t>(r);
  t.parent[right] = static_cast<uint16_t>(r);
  Relink(t, p, static_cast<uint16_t>(r));
  t.parent[p] = kNil;
}

}  // namespace

void ClearTrees(MatchTree& tree) {
  for (int p = 0; p < kRingSize; ++p) tree.parent[p] = kNil;
  for (int p = kRingSize; p < kTreeSlots; ++p) Link(tree, p, kRight) = kNil;
}

int InsertString(MatchTree& t, unsigned r) {
  const uint8_t* const ring = t.ring;
  const uint16_t* const child = t.child;
  const uint64_t key_head = Head(ring + r);
  unsigned p = kRingSize + 1 + ring[r];
  int side = kRight;
  int best = 2;
  unsigned match_pos = 0;  // meaningful once best reaches kMinMatch
  unsigned next = child[2 * p + kRight];
  // The first 8 bytes of the next node's string are read while the current node is compared:
  // those of both children, before the comparison picks one. A link to kNil still reads
  // inside the ring and its mirror; the bytes are then unused.
  uint64_t next_head = Head(ring + next);
  while (next != kNil) {
    p = next;
    const unsigned left = child[2 * p + kLeft];
    const unsigned right = child[2 * p + kRight];
    const uint64_t left_head = Head(ring + left);
    const uint64_t right_head = Head(ring + right);
    int i;
    if (__builtin_expect(next_head != key_head, 1)) {
      // Byte-swapped, the first differing byte is the most significant one.
      side = __builtin_bswap64(next_head) < __builtin_bswap64(key_head);
      i = std::countr_zero(next_head ^ key_head) >> 3;
    } else {
      const int outcome = CompareTail(ring, p, r);
      i = outcome >> 1;
      side = outcome & 1;
      if (i == kMaxMatch) {
        Replace(t, p, r);
        t.match_pos = static_cast<uint16_t>(p);
        return kMaxMatch;
      }
    }
    // Of equally long matches the nearest. The direction and a longer match are as likely as
    // not, so they are taken without branches.
    if (best >= kMinMatch && i == best && DistanceBack(r, p) < DistanceBack(r, match_pos)) {
      match_pos = p;
    }
    const unsigned longer = 0u - static_cast<unsigned>(i > best);
    best = i > best ? i : best;
    match_pos ^= (match_pos ^ p) & longer;
    const uint64_t pick = uint64_t{0} - static_cast<uint64_t>(side);
    next = static_cast<unsigned>(left ^ ((left ^ right) & pick));
    next_head = left_head ^ ((left_head ^ right_head) & pick);
  }
  t.child[2 * p + side] = static_cast<uint16_t>(r);
  t.parent[r] = static_cast<uint16_t>(p);
  t.child[2 * r + kLeft] = kNil;
  t.child[2 * r + kRight] = kNil;
  t.match_pos = static_cast<uint16_t>(match_pos);
  return best;
}

void DeleteString(MatchTree& t, unsigned p) {
  if (t.parent[p] == kNil) return;
  uint16_t q;
  if (Link(t, p, kRight) == kNil) {
    q = Link(t, p, kLeft);
  } else if (Link(t, p, kLeft) == kNil) {
    q = Link(t, p, kRight);
  } else {
    // The leftmost node of the right subtree takes p's place.
    q = Link(t, p, kRight);
    if (Link(t, q, kLeft) != kNil) {
      do q = Link(t, q, kLeft);
      while (Link(t, q, kLeft) != kNil);
      Link(t, t.parent[q], kLeft) = Link(t, q, kRight);
      t.parent[Link(t, q, kRight)] = t.parent[q];
      Link(t, q, kRight) = Link(t, p, kRight);
      t.parent[Link(t, p, kRight)] = q;
    }
    Link(t, q, kLeft) = Link(t, p, kLeft);
    t.parent[Link(t, p, kLeft)] = q;
  }
  t.parent[q] = t.parent[p];
  Relink(t, p, q);
  t.parent[p] = kNil;
}

}  // namespace quirn::selfshow
