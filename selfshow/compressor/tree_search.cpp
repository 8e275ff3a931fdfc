#include "selfshow/compressor/tree_search.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace quirn::selfshow {

namespace {

constexpr unsigned kRootOf0 = kRingSize + 1;

// A ring position from one less than twice the ring's size.
inline unsigned Wrap(unsigned slot) { return slot >= kRingSize ? slot - kRingSize : slot; }

// The search at ring position `r`, as the coder takes it.
inline uint32_t Searched(MatchTree& tree, unsigned r) {
  const int length = InsertString(tree, r);
  int d = static_cast<int>(r) - 1 - tree.match_pos;
  if (d < 0) d += kRingSize;
  return static_cast<uint32_t>(length) | static_cast<uint32_t>(d & 0xFFF) << 8;
}

// Moves the tree of first byte `byte` with all its nodes from one thread's arrays to another's.
void MoveTree(MatchTree& from, MatchTree& to, unsigned byte) {
  const unsigned root = kRootOf0 + byte;
  const uint16_t top = from.child[2 * root + 1];
  to.child[2 * root + 1] = top;
  from.child[2 * root + 1] = kNil;
  uint16_t stack[kRingSize];
  int depth = 0;
  if (top != kNil) stack[depth++] = top;
  while (depth > 0) {
    const unsigned n = stack[--depth];
    const uint16_t left = from.child[2 * n];
    const uint16_t right = from.child[2 * n + 1];
    to.child[2 * n] = left;
    to.child[2 * n + 1] = right;
    to.parent[n] = from.parent[n];
    from.parent[n] = kNil;
    if (left != kNil) stack[depth++] = left;
    if (right != kNil) stack[depth++] = right;
  }
}

}  // namespace

unsigned SearchThreads(uint64_t setting) {
  uint64_t n = setting != 0 ? setting : std::thread::hardware_concurrency();
  if (n == 0) n = 1;
  return static_cast<unsigned>(std::min<uint64_t>(n, 256));
}

namespace {

// The first bytes of the block's positions, counted.
std::array<uint32_t, 256> CountBytes(const SearchBlock& block) {
  // Four tables side by side, so that runs of one byte do not wait on one counter.
  uint32_t count[4][256] = {};
  const uint8_t* const text = block.text;
  const uint64_t n = block.end - block.start;
  uint64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    ++count[0][text[i]];
    ++count[1][text[i + 1]];
    ++count[2][text[i + 2]];
    ++count[3][text[i + 3]];
  }
  for (; i < n; ++i) ++count[0][text[i]];
  std::array<uint32_t, 256> total;
  for (int b = 0; b < 256; ++b) total[b] = count[0][b] + count[1][b] + count[2][b] + count[3][b];
  return total;
}

// Bit j set where at[j] is `id`, for j from 0 to 63.
inline uint64_t MaskOf(const uint8_t* at, uint8_t id) {
#ifdef __SSE2__
  const __m128i key = _mm_set1_epi8(static_cast<char>(id));
  uint64_t mask = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
    const auto bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, key)));
    mask |= static_cast<uint64_t>(bits) << (16 * k);
  }
  return mask;
#else
  uint64_t mask = 0;
  for (int j = 0; j < 64; ++j) mask |= static_cast<uint64_t>(at[j] == id) << j;
  return mask;
#endif
}

// Entries of group_of read past the block's last position in its last word of 64.
constexpr size_t kMaskSlack = 64;

}  // namespace

TreeSearch::TreeSearch(unsigned threads) {
  if (threads == 0) threads = 1;
  const unsigned groups = std::min(256u, 3 * threads);
  for (unsigned i = 0; i < groups; ++i) {
    auto g = std::make_unique<Group>();
    ClearTrees(g->tree);
    std::memset(g->tree.ring, 0, sizeof g->tree.ring);
    groups_.push_back(std::move(g));
  }
  // Every tree starts empty in group 0, so the first share-out moves nothing.
  planned_.fill(0);
  owner_.fill(0);
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Loop(); });
}

TreeSearch::~TreeSearch() {
  {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return running_ == 0; });
    quit_ = true;
  }
  start_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void TreeSearch::Plan(SearchBlock& block) {
  const unsigned n = static_cast<unsigned>(groups_.size());
  const std::array<uint32_t, 256> count = CountBytes(block);
  std::array<uint8_t, 256> bytes;
  for (unsigned b = 0; b < 256; ++b) bytes[b] = static_cast<uint8_t>(b);
  std::stable_sort(bytes.begin(), bytes.end(),
                   [&](uint8_t a, uint8_t b) { return count[a] > count[b]; });
  std::vector<uint64_t> load(n, 0);
  for (const uint8_t b : bytes) {
    // The least loaded group; of equally loaded ones the tree's present group, so that a
    // steady text moves no tree.
    unsigned best = planned_[b];
    for (unsigned i = 0; i < n; ++i) {
      if (load[i] < load[best]) best = i;
    }
    load[best] += count[b];
    planned_[b] = static_cast<uint8_t>(best);
  }
  block.owner = planned_;
  block.first.resize(n);
  uint32_t at = 0;
  for (unsigned i = 0; i < n; ++i) {
    block.first[i] = at;
    at += static_cast<uint32_t>(load[i]);
  }
  if (block.results.size() < at) block.results.resize(at);
  block.order.resize(n);
  for (unsigned i = 0; i < n; ++i) block.order[i] = static_cast<uint8_t>(i);
  std::stable_sort(block.order.begin(), block.order.end(),
                   [&](uint8_t a, uint8_t b) { return load[a] > load[b]; });
  const size_t positions = static_cast<size_t>(block.end - block.start) + kHistory;
  if (block.group_of.size() < positions + kMaskSlack) block.group_of.resize(positions + kMaskSlack);
  const uint8_t* const from = block.text - kHistory;
  uint8_t* const to = block.group_of.data();
  for (size_t i = 0; i < positions; ++i) to[i] = planned_[from[i]];
}

void TreeSearch::Start(SearchBlock& block) {
  for (unsigned b = 0; b < 256; ++b) {
    if (block.owner[b] == owner_[b]) continue;
    MoveTree(groups_[owner_[b]]->tree, groups_[block.owner[b]]->tree, b);
    owner_[b] = block.owner[b];
  }
  {
    std::lock_guard lock(mutex_);
    block_ = &block;
    next_ = 0;
    running_ = static_cast<unsigned>(threads_.size());
    ++generation_;
  }
  start_.notify_all();
}

void TreeSearch::Wait() {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return running_ == 0; });
}

void TreeSearch::Loop() {
  uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    start_.wait(lock, [&] { return quit_ || generation_ != seen; });
    if (quit_) return;
    seen = generation_;
    SearchBlock& block = *block_;
    while (next_ < block.order.size()) {
      const uint8_t g = block.order[next_++];
      lock.unlock();
      Search(*groups_[g], g, block.results.data() + block.first[g], block);
      lock.lock();
    }
    if (--running_ == 0) done_.notify_all();
  }
}

void TreeSearch::Search(Group& g, uint8_t id, uint32_t* out, const SearchBlock& block) {
  MatchTree& tree = g.tree;
  const uint8_t* const text = block.text;
  const uint64_t start = block.start;
  const uint32_t steps = static_cast<uint32_t>(block.end - start);
  if (steps == 0) return;
  if (!g.started) {
    // Position 0: the ring holds the first bytes and the look-ahead.
    std::memcpy(tree.ring, text, kMaxMatch);
    g.started = true;
    g.filled = kMaxMatch;
    g.fill_slot = kMaxMatch;
  }
  // The ring position of the block's first position.
  const unsigned base = static_cast<unsigned>(start % kRingSize);
  // Brings the ring up to the positions before `end`. Bytes between two of the group's steps
  // are stored in one go: they overwrite only strings that left the dictionary before either.
  auto fill_to = [&](uint64_t end) {
    uint64_t q = g.filled;
    unsigned at = g.fill_slot;
    const uint8_t* from = text + (q - start);
    while (q < end) {
      const unsigned n = static_cast<unsigned>(std::min<uint64_t>(end - q, kRingSize - at));
      if (n <= 16) {
        for (unsigned k = 0; k < n; ++k) tree.ring[at + k] = from[k];
      } else {
        std::memcpy(tree.ring + at, from, n);
      }
      if (at < kMirror) std::memcpy(tree.ring + kRingSize + at, from, std::min(n, kMirror - at));
      q += n;
      from += n;
      at += n;
      if (at == kRingSize) at = 0;
    }
    g.filled = q;
    g.fill_slot = at;
  };
  // The common case of fill_to: one byte, away from the wrap and the mirror.
  auto fill_one_to = [&](uint64_t end) {
    if (end == g.filled + 1 && g.fill_slot >= kMirror && g.fill_slot + 1 < kRingSize) {
      tree.ring[g.fill_slot] = text[g.filled - start];
      g.filled = end;
      ++g.fill_slot;
    } else {
      fill_to(end);
    }
  };

  const uint8_t* const group_of = block.group_of.data() + kHistory;
  // Steps before this one delete nothing: the position they would remove lies before the text.
  const uint32_t first_delete =
      start >= static_cast<uint64_t>(kHistory) ? 0 : static_cast<uint32_t>(kHistory - start);
  // The ring position of the chunk's first step, and of its first deletion.
  unsigned chunk_slot = base;
  for (uint32_t from = 0; from < steps; from += 64) {
    const uint32_t n = std::min<uint32_t>(64, steps - from);
    const uint64_t in_block = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
    const uint64_t inserts = MaskOf(group_of + from, id) & in_block;
    uint64_t deletes = 0;
    if (from + 64 > first_delete) {
      deletes = MaskOf(group_of + from - kHistory, id) & in_block;
      if (from < first_delete) deletes &= ~uint64_t{0} << (first_delete - from);
    }
    // Each step deletes first, then inserts; between the group's own steps nothing of its
    // trees changes.
    for (uint64_t all = inserts | deletes; all != 0; all &= all - 1) {
      const int j = std::countr_zero(all);
      const unsigned r = Wrap(chunk_slot + static_cast<unsigned>(j));
      if ((deletes >> j) & 1) DeleteString(tree, Wrap(r + kMirror));
      if ((inserts >> j) & 1) {
        fill_one_to(start + from + static_cast<uint32_t>(j) + kMaxMatch);
        *out++ = Searched(tree, r);
      }
    }
    chunk_slot = Wrap(chunk_slot + 64);
  }
  fill_to(block.end + kMirror);
}

}  // namespace quirn::selfshow
