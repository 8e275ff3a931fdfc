// Huffman's construction by two queues over the symbols sorted by frequency, then lengths past
// the limit brought within it by moving codes between lengths until the Kraft sum is 1 again;
// the lengths go to the symbols in order of frequency, so the rarest get the longest.
#include "platform/host/huffman_lengths.hpp"

#include <algorithm>

namespace quirn::host {

std::vector<uint8_t> HuffmanLengths(std::span<const uint32_t> frequencies, int max_length) {
  const size_t n = frequencies.size();
  std::vector<uint8_t> lengths(n, 0);
  // The used symbols, rarest first (the symbol below the frequency settles ties), by
  // insertion: an alphabet has at most 288 symbols, and the code stays small.
  uint64_t used[kMaxHuffmanSymbols];
  size_t m = 0;
  for (size_t s = 0; s < n; ++s) {
    if (frequencies[s] == 0) continue;
    const uint64_t key = uint64_t{frequencies[s]} << 16 | s;
    size_t at = m++;
    for (; at > 0 && used[at - 1] > key; --at) used[at] = used[at - 1];
    used[at] = key;
  }
  const auto symbol = [&](size_t i) { return static_cast<size_t>(used[i] & 0xFFFF); };
  if (m == 0) return lengths;
  if (m == 1) {
    lengths[symbol(0)] = 1;
    if (n > 1) lengths[symbol(0) == 0 ? 1 : 0] = 1;
    return lengths;
  }
  // Nodes 0..m-1 are the leaves in that order, m.. the joined ones, made in order of weight.
  uint64_t weight[2 * kMaxHuffmanSymbols];
  uint32_t parent[2 * kMaxHuffmanSymbols];
  for (size_t i = 0; i < m; ++i) weight[i] = used[i] >> 16;
  size_t leaf = 0, joined = m;
  const auto take = [&](size_t made) {
    if (leaf < m && (joined >= made || weight[leaf] <= weight[joined])) return leaf++;
    return joined++;
  };
  for (size_t made = m; made < 2 * m - 1; ++made) {
    const size_t a = take(made), b = take(made);
    weight[made] = weight[a] + weight[b];
    parent[a] = parent[b] = static_cast<uint32_t>(made);
  }
  uint32_t depth[2 * kMaxHuffmanSymbols];
  uint32_t count[kMaxHuffmanLength + 1] = {};
  depth[2 * m - 2] = 0;  // the root
  for (size_t i = 2 * m - 2; i-- > 0;) depth[i] = depth[parent[i]] + 1;
  for (size_t i = 0; i < m; ++i) ++count[std::min<uint32_t>(depth[i], static_cast<uint32_t>(max_length))];
  // Codes cut to the limit overfill the code space: each round takes one code off the longest
  // length and splits a shorter one in two, one unit of the space less each time.
  const auto max = static_cast<size_t>(max_length);
  uint64_t space = 0;
  for (size_t l = 1; l <= max; ++l) space += uint64_t{count[l]} << (max - l);
  while (space > (uint64_t{1} << max)) {
    --count[max];
    for (size_t l = max - 1; l >= 1; --l) {
      if (count[l] != 0) {
        --count[l];
        count[l + 1] += 2;
        break;
      }
    }
    --space;
  }
  size_t next = 0;
  for (size_t l = max; l >= 1; --l)
    for (uint32_t k = 0; k < count[l]; ++k) lengths[symbol(next++)] = static_cast<uint8_t>(l);
  return lengths;
}

}  // namespace quirn::host
