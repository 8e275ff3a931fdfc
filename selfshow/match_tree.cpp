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

}  // namespace

void ClearTrees(MatchTree& tree) {
  for (int p = 0; p < kRingSize; ++p) tree.parent[p] = kNil;
  for (int p = kRingSize; p < kTreeSlots; ++p) Link(tree, p, kRight) = kNil;
}

int InsertString(MatchTree& t, unsigned r) {
  const uint8_t* const key = t.ring + r;
  uint64_t key_head;
  std::memcpy(&key_head, key, 8);
  const uint64_t key_order = __builtin_bswap64(key_head);
  unsigned p = kRingSize + 1 + key[0];
  int side = kRight;
  int best = 2;
  unsigned match_pos = 0;  // meaningful once best reaches kMinMatch
  uint16_t next = Link(t, p, side);
  // The first 8 bytes of the next node's string, loaded while the current node is compared.
  // A link to kNil still reads inside the ring and its mirror; the bytes are then unused.
  uint64_t next_head;
  std::memcpy(&next_head, t.ring + next, 8);
  while (next != kNil) {
    p = next;
    const uint64_t head = next_head;
    const uint16_t left = Link(t, p, kLeft);
    const uint16_t right = Link(t, p, kRight);
    uint64_t left_head;
    uint64_t right_head;
    std::memcpy(&left_head, t.ring + left, 8);
    std::memcpy(&right_head, t.ring + right, 8);
    int i;
    if (head != key_head) {
      side = __builtin_bswap64(head) < key_order;
      i = std::countr_zero(head ^ key_head) >> 3;
    } else {
      i = 8 + Compare(t.ring + p + 8, key + 8, kMaxMatch - 8, side);
      if (i == kMaxMatch) {
        // Same string: the newer position takes the older one's place.
        t.parent[r] = t.parent[p];
        Link(t, r, kLeft) = left;
        Link(t, r, kRight) = right;
        t.parent[left] = static_cast<uint16_t>(r);
        t.parent[right] = static_cast<uint16_t>(r);
        Relink(t, p, static_cast<uint16_t>(r));
        t.parent[p] = kNil;
        t.match_pos = static_cast<uint16_t>(p);
        return kMaxMatch;
      }
    }
    // Of equally long matches the nearest; the direction and a longer match are as likely
    // as not, so they are selected without branches.
    if (best >= kMinMatch && i == best && DistanceBack(r, p) < DistanceBack(r, match_pos)) {
      match_pos = p;
    }
    const bool longer = i > best;
    best = longer ? i : best;
    match_pos = longer ? p : match_pos;
    const uint64_t pick = uint64_t{0} - static_cast<uint64_t>(side);
    next = static_cast<uint16_t>(left ^ ((left ^ right) & pick));
    next_head = left_head ^ ((left_head ^ right_head) & pick);
  }
  Link(t, p, side) = static_cast<uint16_t>(r);
  t.parent[r] = static_cast<uint16_t>(p);
  Link(t, r, kLeft) = kNil;
  Link(t, r, kRight) = kNil;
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
