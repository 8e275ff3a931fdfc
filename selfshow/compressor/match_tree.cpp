#include "selfshow/compressor/match_tree.hpp"

#include <bit>
#include <cstddef>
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

// `b` when `take`, else `a`. The way down a tree goes either way as often, so the choice is
// made without a branch, which the compiler cannot be told to avoid otherwise.
template <class T>
inline T Pick(size_t take, T a, T b) {
#if defined(__x86_64__)
  asm("test %[take], %[take]\n\tcmovnz %[b], %[a]" : [a] "+r"(a) : [take] "r"(take), [b] "r"(b) : "cc");
  return a;
#else
  const T mask = T{0} - static_cast<T>(take != 0);
  return a ^ ((a ^ b) & mask);
#endif
}

// Compares two byte-swapped heads: true when they are equal, else `less` tells whether `a` is
// the lesser. One comparison serves both, which the compiler would otherwise split in two.
inline bool SameHead(uint64_t a, uint64_t b, bool& less) {
#if defined(__x86_64__) && defined(__GCC_ASM_FLAG_OUTPUTS__)
  bool equal;
  asm("cmp %[b], %[a]" : "=@ccb"(less), "=@cce"(equal) : [a] "r"(a), [b] "r"(b));
  return equal;
#else
  less = a < b;
  return a == b;
#endif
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

// The rest of a comparison whose first 16 bytes are equal: returns the number of equal bytes
// times 2, plus 1 when r's string is the greater. Inside the search loop: a call there costs
// more than the loop's registers it keeps (measured: about 4 % of the time on licence texts).
[[gnu::always_inline]] inline int CompareTail(const uint8_t* ring, unsigned p, unsigned r) {
  int higher = 0;
  const int equal = 16 + Compare(ring + p + 16, ring + r + 16, kMaxMatch - 16, higher);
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

namespace {

// One insertion's way down its tree. String heads are compared byte-swapped, as numbers whose
// most significant byte is the first: one comparison tells both equal and which is greater.
struct Walk {
  unsigned r;
  uint64_t key;      // the first 8 bytes of r's string, byte-swapped
  uint64_t raw_key;  // the same as read
  // Nodes and links as full-width numbers, so that an address is one addressing mode.
  size_t link;  // index in child of the link followed last: 2 p + side for node p
  size_t next;  // node behind that link
  // The first 8 bytes of next's string, read while p was compared: those of both children
  // are read before the comparison picks one. A link to kNil still reads inside the ring and
  // its mirror; the bytes are then unused.
  uint64_t next_head;
  // The best match so far as its length times 8,192 plus 8,191 less its distance back, so that
  // the longest and, of equally long ones, the nearest is the greatest.
  unsigned score;
};

constexpr int kScoreShift = 13;
constexpr unsigned kNearMask = (1u << kScoreShift) - 1;

inline void Begin(const MatchTree& t, Walk& w, unsigned r) {
  w.r = r;
  w.raw_key = Head(t.ring + r);
  w.key = __builtin_bswap64(w.raw_key);
  w.link = 2 * (kRingSize + 1 + size_t{t.ring[r]}) + kRight;
  w.next = t.child[w.link];
  w.next_head = Head(t.ring + w.next);
  // Length 2, at a distance that names a ring position.
  w.score = 2u << kScoreShift | (kNearMask - kRingSize);
}

// Goes one node further; false once r hangs in the tree or has replaced an equal string.
// Without kSearch only the tree is kept, not the best match.
template <bool kSearch>
[[gnu::always_inline]] inline bool Step(MatchTree& t, Walk& w) {
  const uint8_t* const ring = t.ring;
  if (w.next == kNil) {
    t.child[w.link] = static_cast<uint16_t>(w.r);
    t.parent[w.r] = static_cast<uint16_t>(w.link >> 1);
    t.child[2 * w.r + kLeft] = kNil;
    t.child[2 * w.r + kRight] = kNil;
    return false;
  }
  const size_t p = w.next;
  const size_t left = t.child[2 * p + kLeft];
  const size_t right = t.child[2 * p + kRight];
  const uint64_t left_head = Head(ring + left);
  const uint64_t right_head = Head(ring + right);
  const uint64_t head = __builtin_bswap64(w.next_head);
  size_t side;
  int i = 0;
  bool less;
  if (__builtin_expect(!SameHead(head, w.key, less), 1)) {
    side = less;
    // The heads differ; their first difference is the lowest set bit of the words as read.
    // Counted from that end because a plain x86-64 build, which cannot assume LZCNT, counts
    // leading zeros with a slow bit scan but trailing zeros with TZCNT.
    if constexpr (kSearch) i = std::countr_zero(w.next_head ^ w.raw_key) >> 3;
  } else if (const uint64_t raw_x = Head(ring + p + 8), raw_y = Head(ring + w.r + 8);
             !SameHead(__builtin_bswap64(raw_x), __builtin_bswap64(raw_y), less)) {
    // Most strings whose heads are equal differ in the next 8 bytes.
    side = less;
    if constexpr (kSearch) i = 8 + (std::countr_zero(raw_x ^ raw_y) >> 3);
  } else {
    const int outcome = CompareTail(ring, static_cast<unsigned>(p), w.r);
    i = outcome >> 1;
    side = outcome & 1;
    if (i == kMaxMatch) {
      Replace(t, static_cast<unsigned>(p), w.r);
      w.score = static_cast<unsigned>(kMaxMatch) << kScoreShift |
                (kNearMask - DistanceBack(w.r, static_cast<unsigned>(p)));
      return false;
    }
  }
  if constexpr (kSearch) {
    const unsigned score = static_cast<unsigned>(i) << kScoreShift |
                           (kNearMask - DistanceBack(w.r, static_cast<unsigned>(p)));
    w.score = score > w.score ? score : w.score;
  }
  w.link = 2 * p + side;
  w.next = Pick(side, left, right);
  w.next_head = Pick(side, left_head, right_head);
  return true;
}

// Hands the walk's best match to the caller.
inline int Found(MatchTree& t, const Walk& w) {
  const unsigned back = kNearMask - (w.score & kNearMask);
  const unsigned pos = w.r + kRingSize - back;
  t.match_pos = static_cast<uint16_t>(pos >= kRingSize ? pos - kRingSize : pos);
  return static_cast<int>(w.score >> kScoreShift);
}

}  // namespace

int InsertString(MatchTree& t, unsigned r) {
  Walk w;
  Begin(t, w, r);
  while (Step<true>(t, w)) {
  }
  return Found(t, w);
}

void InsertOnly(MatchTree& t, unsigned r) {
  Walk w;
  Begin(t, w, r);
  while (Step<false>(t, w)) {
  }
}

namespace {

template <bool kSearch>
int InsertPair(MatchTree& t, unsigned first, unsigned second) {
  // The two ways down are independent, so the processor can follow both at once.
  Walk a;
  Walk b;
  Begin(t, a, first);
  Begin(t, b, second);
  bool a_on = true;
  bool b_on = true;
  while (a_on && b_on) {
    a_on = Step<false>(t, a);
    b_on = Step<kSearch>(t, b);
  }
  while (a_on) a_on = Step<false>(t, a);
  while (b_on) b_on = Step<kSearch>(t, b);
  return kSearch ? Found(t, b) : 2;
}

}  // namespace

int InsertTwo(MatchTree& t, unsigned first, unsigned second, bool search) {
  return search ? InsertPair<true>(t, first, second) : InsertPair<false>(t, first, second);
}

void DeleteString(MatchTree& t, unsigned p) {
  const uint16_t up = t.parent[p];
  if (up == kNil) return;
  const uint16_t left = Link(t, p, kLeft);
  const uint16_t right = Link(t, p, kRight);
  uint16_t q;
  if (left == kNil || right == kNil) {
    // The one child, or none, takes p's place.
    q = static_cast<uint16_t>(left ^ right ^ kNil);
  } else {
    // The leftmost node of the right subtree takes p's place.
    q = right;
    if (Link(t, q, kLeft) != kNil) {
      do q = Link(t, q, kLeft);
      while (Link(t, q, kLeft) != kNil);
      const uint16_t above = t.parent[q];
      const uint16_t below = Link(t, q, kRight);
      Link(t, above, kLeft) = below;
      t.parent[below] = above;
      Link(t, q, kRight) = right;
      t.parent[right] = q;
    }
    Link(t, q, kLeft) = left;
    t.parent[left] = q;
  }
  t.parent[q] = up;
  // The parent's link that led to p, picked without a branch: either side is as likely.
  t.child[2 * up + (Link(t, up, kRight) == p ? kRight : kLeft)] = q;
  t.parent[p] = kNil;
}

}  // namespace quirn::selfshow
