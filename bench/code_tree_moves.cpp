// The updates of the adaptive code in which a node moves, as a decoder that counts on its way
// down meets them: where on the path the first node that must move sits, whether another one
// below it must move too, how far the moved node's new parent chain runs apart from the old one
// before the climb from the new parent reaches a node still counted by the walk, how long the
// runs of equal counts are that a move searches, and how often the model's guess of a run's end
// holds. The climb that stops where it meets the counted nodes runs here on one model and the
// library's UpdateModel on a second one, and the two must stay the same.
// Usage: code_tree_moves TEXT...
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/stream_bits.hpp"
#include "selfshow/format/code_model.hpp"

namespace {

using namespace quirn::selfshow;

// A small histogram with buckets 0, 1, 2, 3-4, 5-8, 9-16, ... 257+.
struct Histogram {
  static constexpr int kBuckets = 11;
  uint64_t count[kBuckets] = {};
  uint64_t sum = 0;
  uint64_t n = 0;
  void Add(unsigned v) {
    int b = 0;
    if (v > 0) {
      b = 1;
      for (unsigned top = 1; v > top && b < kBuckets - 1; top <<= 1) ++b;
    }
    ++count[b];
    sum += v;
    ++n;
  }
  void Print(const char* name) const {
    std::printf("  %-34s n=%-8llu mean %6.2f |", name, static_cast<unsigned long long>(n),
                n ? double(sum) / double(n) : 0.0);
    static const char* const kLabel[kBuckets] = {"0",    "1",     "2",      "3-4",     "5-8",  "9-16",
                                                 "17-32", "33-64", "65-128", "129-256", "257+"};
    for (int b = 0; b < kBuckets; ++b) {
      if (count[b]) std::printf(" %s:%.1f%%", kLabel[b], 100.0 * double(count[b]) / double(n));
    }
    std::printf("\n");
  }
};

struct Stats {
  uint64_t symbols = 0;
  uint64_t rescales = 0;
  uint64_t moving = 0;         // updates with at least one move (rescales left out)
  uint64_t second_mover = 0;   // ... where a node below the first mover must move as well
  uint64_t same_parent = 0;    // ... no second mover, the first mover stays under its parent
  Histogram leaf_depth, first_depth, below_first, moves, run, run_reads;
  Histogram count_of_run;  // count of the node moved, for runs longer than one
  Histogram guess_miss;    // ... of a count below kGuessedCounts: 0 the guess holds, else |guess - end|
  Histogram lca_depth;         // no second mover, new parent differs: depth of the common ancestor
  Histogram meet_depth_a;      // ... depth of the first still counted node the climb reaches
  Histogram climb_a, uncount_a;  // ... nodes the merged climb counts / takes back
  Histogram full_a;            // ... nodes the whole-chain way counts plus takes back
  Histogram meet_depth_b, climb_b, uncount_b, full_b;
  Histogram between_b, below_second_b;  // nodes between the two movers, below the second  // the same with a second mover
};

struct Model {
  CodeModel m;
  Stats* stats = nullptr;
  unsigned hint[kGuessedCounts] = {};

  int Depth(unsigned node) const {
    int depth = 0;
    for (; node != kRoot; node = m.Parent(node)) ++depth;
    return depth;
  }
  unsigned Move(unsigned node) {
    unsigned l = node + 1;
    while (m.freq[l + 1] == m.freq[node]) ++l;
    stats->run.Add(l - node);
    // The guess of the run's end that the model keeps for small counts, as it keeps it.
    const unsigned c = m.freq[node];
    if (l > node + 1) {
      stats->count_of_run.Add(c);
      if (c < kGuessedCounts) {
        const unsigned guess = hint[c];
        const bool hit = m.freq[guess] == c && m.freq[guess + 1] != c;
        stats->guess_miss.Add(hit ? 0 : guess > l ? guess - l : l - guess);
        hint[c] = l - 1;
      }
    }
    // Reads of the galloping search that EndOfEqualCounts makes.
    unsigned reads = 1;
    if (l > node + 1) {
      unsigned lo = node + 2, past = lo + 1;
      reads = 2;
      for (unsigned step = 2; m.freq[past] == m.freq[node]; step <<= 1, ++reads) {
        lo = past;
        past = lo + step < kNodeCount ? lo + step : kNodeCount;
      }
      while (past - lo > 1) {
        ++reads;
        const unsigned mid = (lo + past) >> 1;
        if (m.freq[mid] == m.freq[node]) lo = mid;
        else past = mid;
      }
    }
    stats->run_reads.Add(reads);
    return MoveAboveEqualCounts(m, node);
  }
  // The climb from `x` with the chain from `a` up to the root counted once too many: see the
  // decoder. Returns the nodes counted and taken back.
  void MergedClimb(unsigned x, unsigned a, unsigned& climbed, unsigned& uncounted, unsigned& meet) {
    uint16_t* const freq = m.freq;
    climbed = uncounted = 0;
    for (;;) {
      while (a != x && freq[a] <= freq[x] + 1) {
        --freq[a];
        a = m.Parent(a);
        ++uncounted;
      }
      if (a == x) break;
      if (freq[x] == freq[x + 1]) x = Move(x);
      ++freq[x];
      ++climbed;
      x = m.Parent(x);
    }
    meet = static_cast<unsigned>(Depth(x));
  }
};

void Update(Model& model, Stats& st, int symbol, unsigned moves_in_climb) {
  CodeModel& m = model.m;
  uint16_t* const freq = m.freq;
  // The path from the root down.
  unsigned path[64];
  int depth = 0;
  for (unsigned n = m.leaf[symbol]; n != kRoot; n = m.Parent(n)) path[depth++] = n;
  // path[depth - 1] is just below the root, path[0] the leaf.
  st.leaf_depth.Add(static_cast<unsigned>(depth));
  ++freq[kRoot];
  int first = -1;  // index into path of the first mover seen from the root
  for (int k = depth - 1; k >= 0; --k) {
    if (freq[path[k]] == freq[path[k] + 1]) {
      first = k;
      break;
    }
    ++freq[path[k]];
  }
  if (first < 0) return;
  ++st.moving;
  st.moves.Add(moves_in_climb);
  st.first_depth.Add(static_cast<unsigned>(depth - first));
  st.below_first.Add(static_cast<unsigned>(first));
  const unsigned moving = path[first];
  const unsigned parent = m.Parent(moving);
  const unsigned depth_parent = static_cast<unsigned>(depth - first - 1);
  bool second = false;
  int second_at = -1;
  for (int k = first - 1; k >= 0; --k) {
    if (freq[path[k]] == freq[path[k] + 1]) {
      if (!second) second_at = k;
      second = true;
    }
  }
  if (second) {
    st.between_b.Add(static_cast<unsigned>(first - second_at - 1));
    st.below_second_b.Add(static_cast<unsigned>(second_at));
  }
  unsigned climbed, uncounted, meet;
  if (!second) {
    for (int k = first - 1; k >= 0; --k) ++freq[path[k]];
    const unsigned now = model.Move(moving);
    ++freq[now];
    const unsigned new_parent = m.Parent(now);
    if (new_parent == parent) {
      ++st.same_parent;
      return;
    }
    // Depth of the lowest common ancestor of the two parents.
    unsigned x = parent, y = new_parent;
    while (x != y) {
      if (x < y) x = m.Parent(x);
      else y = m.Parent(y);
    }
    st.lca_depth.Add(static_cast<unsigned>(model.Depth(x)));
    st.full_a.Add(depth_parent + 1 + static_cast<unsigned>(model.Depth(new_parent)) + 1);
    model.MergedClimb(new_parent, parent, climbed, uncounted, meet);
    st.meet_depth_a.Add(meet);
    st.climb_a.Add(climbed);
    st.uncount_a.Add(uncounted);
    return;
  }
  ++st.second_mover;
  st.full_b.Add(depth_parent + 1 + static_cast<unsigned>(depth));
  model.MergedClimb(path[0], parent, climbed, uncounted, meet);
  st.meet_depth_b.Add(meet);
  st.climb_b.Add(climbed);
  st.uncount_b.Add(uncounted);
}

// The moves the model's own climb makes for `symbol`, counted on a scratch copy.
unsigned MovesOfClimb(const CodeModel& before, int symbol) {
  CodeModel m = before;
  unsigned moves = 0;
  unsigned node = m.leaf[symbol];
  do {
    if (m.freq[node] == m.freq[node + 1]) {
      node = MoveAboveEqualCounts(m, node);
      ++moves;
    }
    ++m.freq[node];
    node = m.Parent(node);
  } while (node != 0);
  return moves;
}

void Report(const char* name, const char* part, const Stats& s) {
  const double n = s.moving ? double(s.moving) : 1.0;
  std::printf("%s, %s: %llu symbols, %llu rescales, %llu updates move a node (%.2f%%); of these %.1f%% "
              "with a second mover below the first, %.1f%% stay under their parent, %.1f%% change parent\n",
              name, part, static_cast<unsigned long long>(s.symbols),
              static_cast<unsigned long long>(s.rescales), static_cast<unsigned long long>(s.moving),
              100.0 * double(s.moving) / double(s.symbols ? s.symbols : 1), 100.0 * double(s.second_mover) / n,
              100.0 * double(s.same_parent) / n,
              100.0 * double(s.moving - s.second_mover - s.same_parent) / n);
  s.leaf_depth.Print("code length (all updates)");
  s.first_depth.Print("depth of the first mover");
  s.below_first.Print("nodes below the first mover");
  s.moves.Print("moves of the climb");
  s.run.Print("run length found (l - node)");
  s.run_reads.Print("reads of the run search");
  s.count_of_run.Print("count moved, runs over one");
  s.guess_miss.Print("guessed end: 0 right, else off by");
  std::printf(" one mover, new parent differs:\n");
  s.lca_depth.Print("depth of the common ancestor");
  s.meet_depth_a.Print("depth where the climb meets");
  s.climb_a.Print("nodes climbed before meeting");
  s.uncount_a.Print("nodes taken back before meeting");
  s.full_a.Print("whole chains: taken back + climbed");
  std::printf(" second mover below the first (climb from the leaf):\n");
  s.between_b.Print("nodes between the two movers");
  s.below_second_b.Print("nodes below the second mover");
  s.meet_depth_b.Print("depth where the climb meets");
  s.climb_b.Print("nodes climbed before meeting");
  s.uncount_b.Print("nodes taken back before meeting");
  s.full_b.Print("whole chains: taken back + climbed");
}

}  // namespace

int main(int argc, char** argv) {
  for (int a = 1; a < argc; ++a) {
    const std::string stream = quirn::bench::CompressedFile(argv[a]);

    Stats early, late;
    Model model;
    StartModel(model.m);
    CodeModel library;
    StartModel(library);
    quirn::bench::StreamBits bits{stream};
    uint64_t produced = 0;
    for (;;) {
      Stats& st = produced < 65536 ? early : late;
      model.stats = &st;
      const int symbol = quirn::bench::TakeSymbol(library, bits);
      ++st.symbols;
      if (library.freq[kRoot] == kMaxCount) {
        ++st.rescales;
        UpdateModel(model.m, symbol);
      } else {
        Update(model, st, symbol, MovesOfClimb(library, symbol));
      }
      UpdateModel(library, symbol);
      if ((st.symbols & 1023) == 0 || st.symbols < 4096) {
        if (std::memcmp(&model.m, &library, sizeof library) != 0) {
          std::fprintf(stderr, "%s: the merged climb went another way than the library's at symbol %llu\n",
                       argv[a], static_cast<unsigned long long>(early.symbols + late.symbols));
          return 1;
        }
      }
      if (symbol < kFirstMatchSymbol) {
        ++produced;
        continue;
      }
      if (quirn::bench::TakePosition(bits) == 4095) break;
      produced += static_cast<unsigned>(symbol - kMatchSymbolBias);
    }
    if (std::memcmp(&model.m, &library, sizeof library) != 0) {
      std::fprintf(stderr, "%s: the merged climb went another way than the library's\n", argv[a]);
      return 1;
    }
    const std::string name = std::string(argv[a]).substr(std::string(argv[a]).rfind('/') + 1);
    Report(name.c_str(), "first 64K", early);
    if (late.symbols) Report(name.c_str(), "after", late);
  }
  return 0;
}
