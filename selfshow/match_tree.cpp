#include "selfshow/match_tree.hpp"

#include <bit>
#include <cstring>

namespace quirn::selfshow {

namespace {

// Number of equal leading bytes of two 67-byte strings.
inline int CommonPrefix(const uint8_t* a, const uint8_t* b) {
  int i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= kMaxMatch; i += 8) {
      uint64_t x;
      uint64_t y;
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, b + i, 8);
      if (x != y) return i + (std::countr_zero(x ^ y) >> 3);
    }
  }
  for (; i < kMaxMatch; ++i) {
    if (a[i] != b[i]) return i;
  }
  return kMaxMatch;
}

// Distance back from `r` to `p` on the ring: positions past `r` lie behind the wrap.
inline unsigned DistanceBack(unsigned r, unsigned p) {
  return r > p ? r - p : r + kRingSize - p;
}

// Points the link of `p`'s parent that led to `p` at `q` instead. A root uses only its right
// link, and a root is always the parent through that link.
inline void Relink(MatchTree& t, unsigned p, uint16_t q) {
  const uint16_t up = t.parent[p];
  if (t.right[up] == p) {
    t.right[up] = q;
  } else {
    t.left[up] = q;
  }
}

}  // namespace

void ClearTrees(MatchTree& tree) {
  for (int p = 0; p < kRingSize; ++p) tree.parent[p] = kNil;
  for (int p = kRingSize; p < kRingSize + 257; ++p) tree.right[p] = kNil;
}

int InsertString(MatchTree& t, unsigned r) {
  const uint8_t* const key = t.ring + r;
  unsigned p = kRingSize + 1 + key[0];
  uint16_t* link = &t.right[p];
  int best = 2;
  for (;;) {
    if (*link == kNil) {
      *link = static_cast<uint16_t>(r);
      t.parent[r] = static_cast<uint16_t>(p);
      t.left[r] = kNil;
      t.right[r] = kNil;
      return best;
    }
    p = *link;
    const int i = CommonPrefix(t.ring + p, key);
    if (i == kMaxMatch) {
      // Same string: the newer position takes the older one's place.
      t.parent[r] = t.parent[p];
      t.left[r] = t.left[p];
      t.right[r] = t.right[p];
      t.parent[t.left[p]] = static_cast<uint16_t>(r);
      t.parent[t.right[p]] = static_cast<uint16_t>(r);
      Relink(t, p, static_cast<uint16_t>(r));
      t.parent[p] = kNil;
      t.match_pos = static_cast<uint16_t>(p);
      return kMaxMatch;
    }
    link = t.ring[p + i] < key[i] ? &t.right[p] : &t.left[p];
    if (i > best) {
      best = i;
      t.match_pos = static_cast<uint16_t>(p);
    } else if (i == best && best >= kMinMatch &&
               DistanceBack(r, p) < DistanceBack(r, t.match_pos)) {
      t.match_pos = static_cast<uint16_t>(p);
    }
  }
}

void DeleteString(MatchTree& t, unsigned p) {
  if (t.parent[p] == kNil) return;
  uint16_t q;
  if (t.right[p] == kNil) {
    q = t.left[p];
  } else if (t.left[p] == kNil) {
    q = t.right[p];
  } else {
    q = t.right[p];
    if (t.left[q] != kNil) {
      do q = t.left[q];
      while (t.left[q] != kNil);
      t.left[t.parent[q]] = t.right[q];
      t.parent[t.right[q]] = t.parent[q];
      t.right[q] = t.right[p];
      t.parent[t.right[p]] = q;
    }
    t.left[q] = t.left[p];
    t.parent[t.left[p]] = q;
  }
  t.parent[q] = t.parent[p];
  Relink(t, p, q);
  t.parent[p] = kNil;
}

}  // namespace quirn::selfshow
