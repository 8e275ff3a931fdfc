// How often the adaptive code's tree changes shape while a text is decoded: node exchanges
// per decoded symbol, and the share of symbols whose update moves any node, in the first
// 64 KB of text and after. A decoder that looks codes up in a table of several bits has to
// rebuild the table's entries wherever the tree changed.
// Usage: code_tree_swaps TEXT...
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "bench/stream_bits.hpp"
#include "selfshow/format/code_model.hpp"

namespace {

using namespace quirn::selfshow;

// The model's update, counting the exchanges of nodes; the library's UpdateModel runs beside
// it on a second model, and the two must stay the same.
struct CountingModel {
  CodeModel model;
  uint64_t swaps = 0;
  uint64_t shallow[3] = {};  // swaps that move a node at most 4, 6 or 8 levels below the root

  int Depth(unsigned node) const {
    int depth = 0;
    for (; node != kRoot; node = model.pair_parent[node >> 1]) ++depth;
    return depth;
  }

  void Increment(unsigned node) {
    uint16_t* const freq = model.freq;
    do {
      const uint16_t k = ++freq[node];
      if (k > freq[node + 1]) {
        ++swaps;
        unsigned l = node + 1;
        while (freq[l + 1] == k - 1) ++l;
        const int depth = std::min(Depth(node), Depth(l));
        for (int t = 0; t < 3; ++t) shallow[t] += depth <= 4 + 2 * t;
        freq[node] = static_cast<uint16_t>(k - 1);
        freq[l] = k;
        const uint16_t i = model.son[node];
        const uint16_t j = model.son[l];
        if (i < kNodeCount) model.pair_parent[i >> 1] = static_cast<uint16_t>(l);
        else model.leaf[i - kNodeCount] = static_cast<uint16_t>(l);
        if (j < kNodeCount) model.pair_parent[j >> 1] = static_cast<uint16_t>(node);
        else model.leaf[j - kNodeCount] = static_cast<uint16_t>(node);
        model.son[l] = i;
        model.son[node] = j;
        node = l;
      }
      node = model.pair_parent[node >> 1];
    } while (node != 0);
  }
  void Update(int symbol) {
    if (model.freq[kRoot] == kMaxCount) {
      for (int s = 0; s < kSymbolCount; ++s)
        if (model.freq[model.leaf[s]] & 1) Increment(model.leaf[s]);
      for (int n = 0; n < kNodeCount; ++n) model.freq[n] >>= 1;
    }
    Increment(model.leaf[symbol]);
  }
};

struct Span {
  uint64_t symbols = 0;
  uint64_t swaps = 0;
  uint64_t shallow[3] = {};
  uint64_t changed = 0;  // symbols whose update moved a node
  uint64_t bits = 0;
};

void Report(const char* name, const char* part, const Span& s) {
  const double n = s.symbols ? double(s.symbols) : 1.0;
  std::printf("%-24s %-9s %8llu symbols %6.3f swaps/symbol %6.2f%% of updates move a node;"
              " swaps/symbol within 4, 6, 8 levels of the root %.4f %.4f %.4f; %4.2f bits/symbol\n",
              name, part, static_cast<unsigned long long>(s.symbols), double(s.swaps) / n,
              100.0 * double(s.changed) / n, double(s.shallow[0]) / n, double(s.shallow[1]) / n,
              double(s.shallow[2]) / n, double(s.bits) / n);
}

}  // namespace

int main(int argc, char** argv) {
  for (int a = 1; a < argc; ++a) {
    const std::string stream = quirn::bench::CompressedFile(argv[a]);

    CountingModel counting;
    StartModel(counting.model);
    CodeModel library;
    StartModel(library);
    quirn::bench::StreamBits bits{stream};
    Span early, late;
    uint64_t produced = 0;
    for (;;) {
      Span& span = produced < 65536 ? early : late;
      const size_t start = bits.bit;
      const int symbol = quirn::bench::TakeSymbol(counting.model, bits);
      const uint64_t before = counting.swaps;
      uint64_t shallow_before[3];
      std::memcpy(shallow_before, counting.shallow, sizeof shallow_before);
      counting.Update(symbol);
      UpdateModel(library, symbol);
      ++span.symbols;
      span.swaps += counting.swaps - before;
      span.changed += counting.swaps != before;
      for (int t = 0; t < 3; ++t) span.shallow[t] += counting.shallow[t] - shallow_before[t];
      span.bits += bits.bit - start;
      if (symbol < kFirstMatchSymbol) {
        ++produced;
        continue;
      }
      if (quirn::bench::TakePosition(bits) == 4095) break;
      produced += static_cast<unsigned>(symbol - kMatchSymbolBias);
    }
    if (std::memcmp(counting.model.son, library.son, sizeof library.son) != 0 ||
        std::memcmp(counting.model.freq, library.freq, sizeof library.freq) != 0) {
      std::fprintf(stderr, "the counting model went another way than the library's\n");
      return 1;
    }
    const std::string name = std::string(argv[a]).substr(std::string(argv[a]).rfind('/') + 1);
    Report(name.c_str(), "first 64K", early);
    Report(name.c_str(), "after", late);
  }
  return 0;
}
