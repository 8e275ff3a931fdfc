/*
 * Builds the code tree with every symbol at count 1, then counts symbols into it while keeping the
 * nodes in order of count. StartModel comes first; both update functions leave the same tree and
 * halve a full one beforehand.
 */
#include "selfshow/format/code_model.hpp"

namespace quirn::selfshow {

void StartModel(CodeModel& model) {
  for (int s = 0; s < kSymbolCount; ++s) {
    model.freq[s] = 1;
    model.son[s] = static_cast<uint16_t>(s + kNodeCount);
    model.leaf[s] = static_cast<uint16_t>(s);
  }
  // Children precede their parents: leaf 320 (count 1) pairs with node 321 (count 2) under node
  // 481, count 3.
  for (int i = 0, j = kSymbolCount; j < kNodeCount; i += 2, ++j) {
    model.freq[j] = static_cast<uint16_t>(model.freq[i] + model.freq[i + 1]);
    model.son[j] = static_cast<uint16_t>(i);
    model.pair_parent[i >> 1] = static_cast<uint16_t>(j);
  }
  model.freq[kNodeCount] = 0xFFFF;
  model.pair_parent[kRoot >> 1] = 0;
  for (uint16_t& guess : model.run_end) guess = 0;
}

void Rescale(CodeModel& model) {
  for (int s = 0; s < kSymbolCount; ++s) {
    // Counting can move leaves, so each is looked up afresh. Even leaves make even sums: 3 and 5
    // under 8 become 4 and 6 under 10, then 2 and 3 under 5.
    if (model.freq[model.leaf[s]] & 1) CountUpFrom(model, model.leaf[s]);
  }
  for (int n = 0; n < kNodeCount; ++n) model.freq[n] >>= 1;
}

void UpdateModel(CodeModel& model, int symbol) {
  if (model.freq[kRoot] == kMaxCount) Rescale(model);
  CountUpFrom(model, model.leaf[symbol]);
}

void UpdateModelOnPath(CodeModel& model, int symbol, const uint16_t* path, int depth) {
  // Halving can move nodes, which would leave the path stale.
  if (model.freq[kRoot] == kMaxCount) {
    UpdateModel(model, symbol);
    return;
  }
  // While no node moves, the next one up is the next of the path, known without reading the
  // parent link; after a move the parent links lead on.
  for (int level = depth - 1; level >= 0; --level) {
    const unsigned node = path[level];
    if (model.freq[node] == model.freq[node + 1]) {
      CountUpFrom(model, node);
      return;
    }
    ++model.freq[node];
  }
  ++model.freq[kRoot];
}

int CodeLength(const CodeModel& model, int symbol) {
  int length = 0;
  // In a fresh model symbol 0 climbs nine links, symbol 320 eight.
  for (unsigned node = model.leaf[symbol]; node != kRoot; node = model.Parent(node)) ++length;
  return length;
}

// Position 100 has high six bits 1, so its entry {4, 0x0D} gives the bits 1, 0, 1, 1.
const std::array<PositionCodeEntry, 64> kPositionCode = {{
    {3, 0x07}, {4, 0x0D}, {4, 0x0B}, {4, 0x03}, {5, 0x1E}, {5, 0x19}, {5, 0x15}, {5, 0x11},
    {5, 0x0E}, {5, 0x09}, {5, 0x05}, {5, 0x01}, {6, 0x3A}, {6, 0x36}, {6, 0x32}, {6, 0x2A},
    {6, 0x26}, {6, 0x22}, {6, 0x1A}, {6, 0x16}, {6, 0x12}, {6, 0x0A}, {6, 0x06}, {6, 0x02},
    {7, 0x7C}, {7, 0x78}, {7, 0x74}, {7, 0x6C}, {7, 0x68}, {7, 0x64}, {7, 0x5C}, {7, 0x58},
    {7, 0x54}, {7, 0x4C}, {7, 0x48}, {7, 0x44}, {7, 0x3C}, {7, 0x38}, {7, 0x34}, {7, 0x2C},
    {7, 0x28}, {7, 0x24}, {7, 0x1C}, {7, 0x18}, {7, 0x14}, {7, 0x0C}, {7, 0x08}, {7, 0x04},
    {8, 0xF0}, {8, 0xE0}, {8, 0xD0}, {8, 0xC0}, {8, 0xB0}, {8, 0xA0}, {8, 0x90}, {8, 0x80},
    {8, 0x70}, {8, 0x60}, {8, 0x50}, {8, 0x40}, {8, 0x30}, {8, 0x20}, {8, 0x10}, {8, 0x00},
}};

}  // namespace quirn::selfshow
