/*
 * Keeps an adaptive prefix code as a tree whose nodes are numbered in order of rising frequency,
 * and reads streams with it. Code climbs from a symbol's leaf to the root, while ParseStream goes
 * down from the root one bit at a time. Writer and reader must update the model once after each
 * symbol, or their codes drift apart.
 */
#include "tests/codec/reference_stream.hpp"

#include "selfshow/format/code_model.hpp"

namespace quirn::test {

ReferenceModel::ReferenceModel() {
  for (int s = 0; s < 321; ++s) {
    freq[s] = 1;
    son[s] = static_cast<uint16_t>(s + T);
    parent[s + T] = static_cast<uint16_t>(s);
  }
  int i = 0;
  for (int j = 321; j < T; ++j) {
    freq[j] = static_cast<uint16_t>(freq[i] + freq[i + 1]);
    son[j] = static_cast<uint16_t>(i);
    parent[i] = parent[i + 1] = static_cast<uint16_t>(j);
    i += 2;
  }
  // A sentinel above every count, which stops Increment's scan for equal counts.
  freq[T] = 0xFFFF;
  // Node 0 is a leaf and never a parent, so 0 can end Increment's climb.
  parent[R] = 0;
}

void ReferenceModel::Increment(int symbol) {
  int node = parent[symbol + T];
  do {
    int k = ++freq[node];
    // Counts must not fall as node numbers rise. In a fresh model symbol 0 goes from 1 to 2 at
    // node 0, so it trades places with node 320, the last with count 1, and the climb goes on at
    // that node's parent, 481.
    if (k > freq[node + 1]) {
      int l = node + 1;
      while (freq[l + 1] == k - 1) ++l;
      freq[node] = static_cast<uint16_t>(k - 1);
      freq[l] = static_cast<uint16_t>(k);
      int i = son[node];
      int j = son[l];
      parent[i] = static_cast<uint16_t>(l);
      if (i < T) parent[i + 1] = static_cast<uint16_t>(l);
      parent[j] = static_cast<uint16_t>(node);
      if (j < T) parent[j + 1] = static_cast<uint16_t>(node);
      son[l] = static_cast<uint16_t>(i);
      son[node] = static_cast<uint16_t>(j);
      node = l;
    }
    node = parent[node];
  } while (node != 0);
}

void ReferenceModel::Update(int symbol) {
  // Odd leaf counts are first raised by one, so that halving is exact and each parent stays the
  // sum of its children: 5 becomes 6, then 3. No count can fall to 0.
  if (freq[R] == 0x8000) {
    for (int s = 0; s < 321; ++s) {
      if (freq[parent[s + T]] % 2 == 1) Increment(s);
    }
    for (int n = 0; n < T; ++n) freq[n] = static_cast<uint16_t>(freq[n] / 2);
  }
  Increment(symbol);
}

std::vector<int> ReferenceModel::Code(int symbol) const {
  std::vector<int> bits;
  for (int node = parent[symbol + T]; node != R; node = parent[node]) {
    // Pairs of children start at even numbers, so the low bit tells the second from the first.
    // Climbing meets the last bit first, hence the insertion at the front.
    bits.insert(bits.begin(), node & 1);
  }
  return bits;
}

ParsedStream ParseStream(const std::string& stream, int fill) {
  ParsedStream out;
  const size_t total_bits = (stream.size() + static_cast<size_t>(fill)) * 8;
  size_t at = 0;
  auto bit = [&](int& value) {
    if (at >= total_bits) return false;
    const size_t byte = at / 8;
    value = byte < stream.size() ? (static_cast<unsigned char>(stream[byte]) >> (at % 8)) & 1 : 0;
    ++at;
    return true;
  };
  ReferenceModel model;
  for (;;) {
    // Stays at the start of an item that cannot be completed; the end marker moves it past itself.
    out.bits_read = at;
    int node = model.son[ReferenceModel::R];
    int b = 0;
    while (node < ReferenceModel::T) {
      if (!bit(b)) {
        out.ran_out = true;
        return out;
      }
      node = model.son[node + b];
    }
    const int symbol = node - ReferenceModel::T;
    model.Update(symbol);
    if (symbol < 256) {
      out.items.push_back({symbol, 1, 0});
      out.text.push_back(static_cast<char>(symbol));
      continue;
    }
    // Bits one at a time until they equal one of the codes of that many bits.
    int code = 0;
    int high = -1;
    for (int length = 1; high < 0; ++length) {
      if (!bit(b)) {
        out.ran_out = true;
        return out;
      }
      code |= b << (length - 1);
      for (int h = 0; h < 64; ++h) {
        if (selfshow::kPositionCode[h].length == length &&
            selfshow::kPositionCode[h].code == code) {
          high = h;
        }
      }
    }
    int low = 0;
    for (int k = 0; k < 6; ++k) {
      if (!bit(b)) {
        out.ran_out = true;
        return out;
      }
      low |= b << k;
    }
    const int position = high * 64 + low;
    const int length = symbol - 253;
    out.items.push_back({symbol, length, position});
    if (position == 4095) {
      out.ended = true;
      out.bits_read = at;
      return out;
    }
    if (static_cast<size_t>(position) + 1 > out.text.size()) {
      out.before_start = true;
      return out;
    }
    // The copy may run into its own output, so it goes byte by byte: position 1 and length 4 turn
    // "ab" into "ababab".
    for (int k = 0; k < length; ++k) out.text.push_back(out.text[out.text.size() - position - 1]);
  }
}

}  // namespace quirn::test
