// The matcher follows the usual scheme of hash chains over the last 32 KB: each position is
// chained under the hash of the bytes that start there, the chain is searched newest first,
// and a match is put off by one byte when the next position starts a longer one (lazy
// matching). The search limits keep a text-mode frame within a few milliseconds and its file
// within a few per cent of what zlib's default level makes of it. The code is kept compact:
// it travels in the viewer module.
#include "platform/host/deflate.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/host/huffman_lengths.hpp"

namespace quirn::host {

namespace {

static_assert(std::endian::native == std::endian::little, "the match compare reads words");

constexpr int kMinMatch = 3, kMaxMatch = 258;
constexpr int kWindow = 1 << 15;
// One short of the window, so that the chain link of every candidate is still its own.
constexpr int kMaxDistance = kWindow - 1;
constexpr int kHashBits = 15;
// Each position is chained under the hash of its next four bytes (three would put every pixel
// of a colour on one chain; a three-byte match is seldom worth its code anyway).
constexpr int kHashBytes = 4;
constexpr int kMaxChain = 32;      // candidates searched at a position
constexpr int kGoodLength = 8;     // after a match this long, a quarter of the chain will do
constexpr int kMaxLazy = 16;       // after a match this long, no search at the next position
constexpr int kNiceLength = 64;    // a match this long ends the search
constexpr int kTooFar = 4096;      // a 3-byte match farther away costs more than its literals
constexpr size_t kBlockSymbols = size_t{1} << 15;  // a new code for each block of this many
constexpr size_t kStoredMax = 65535;
constexpr size_t kLiterals = 286, kDistances = 30, kRunSymbols = 19;

// A literal byte (distance 0) or a match of `value` bytes `distance` back.
struct Symbol {
  uint16_t value;
  uint16_t distance;
};

// A length or distance as deflate codes it: a symbol and extra bits.
struct Coded {
  uint32_t symbol;
  int extra_bits;
  uint32_t extra;
};

// Lengths 3..10 have a code each; above, each code covers 2^e lengths (e = 1..5); 258 its own.
Coded LengthCode(int length) {
  if (length == kMaxMatch) return {257 + 28, 0, 0};
  const auto v = static_cast<uint32_t>(length - 3);
  const int e = v < 8 ? 0 : std::bit_width(v) - 3;
  return {257 + (e ? 4 * static_cast<uint32_t>(e) + (v >> e) : v), e, v & ((1u << e) - 1)};
}

// Distances 1..4 have a code each; above, each pair of codes covers 2 * 2^e distances.
Coded DistanceCode(int distance) {
  const auto v = static_cast<uint32_t>(distance - 1);
  const int e = v < 4 ? 0 : std::bit_width(v) - 2;
  return {e ? 2 * static_cast<uint32_t>(e) + (v >> e) : v, e, v & ((1u << e) - 1)};
}

// Deflate's bits go out least significant first, into `out` from byte `size` on.
class BitWriter {
 public:
  // Room for `expected` bytes is made at once; more as it is needed.
  BitWriter(std::vector<uint8_t>& out, size_t expected) : out_(out), size_(out.size()) { out.resize(size_ + expected); }
  void Bits(uint32_t value, int count) {
    buffer_ |= static_cast<uint64_t>(value) << filled_;
    filled_ += count;
    if (filled_ >= 32) {
      Room(4);
      const auto word = static_cast<uint32_t>(buffer_);
      std::memcpy(out_.data() + size_, &word, 4);
      size_ += 4;
      buffer_ >>= 32;
      filled_ -= 32;
    }
  }
  // Pads to a byte boundary and writes out what is held.
  void AlignToByte() {
    Room(8);
    for (filled_ = (filled_ + 7) & ~7; filled_ > 0; filled_ -= 8, buffer_ >>= 8) out_[size_++] = static_cast<uint8_t>(buffer_);
  }
  void Bytes(const uint8_t* bytes, size_t n) {  // after AlignToByte
    Room(n);
    std::memcpy(out_.data() + size_, bytes, n);
    size_ += n;
  }
  void Finish() { out_.resize(size_); }

 private:
  void Room(size_t n) {
    if (size_ + n > out_.size()) out_.resize(std::max(2 * out_.size(), size_ + n));
  }
  std::vector<uint8_t>& out_;
  size_t size_;
  uint64_t buffer_ = 0;
  int filled_ = 0;
};

// A canonical Huffman code from its lengths, each code bit-reversed to go out first bit first.
struct HuffmanCode {
  std::array<uint16_t, 288> bits{};
  std::vector<uint8_t> lengths;
  explicit HuffmanCode(std::vector<uint8_t> code_lengths) : lengths(std::move(code_lengths)) {
    std::array<uint16_t, 16> count{}, next{};
    for (uint8_t l : lengths) ++count[l];
    count[0] = 0;
    for (size_t l = 1; l < 16; ++l) next[l] = static_cast<uint16_t>((next[l - 1] + count[l - 1]) << 1);
    for (size_t s = 0; s < lengths.size(); ++s) {
      const uint8_t l = lengths[s];
      uint32_t code = l ? next[l]++ : 0, reversed = 0;
      for (int k = 0; k < l; ++k, code >>= 1) reversed = reversed << 1 | (code & 1);
      bits[s] = static_cast<uint16_t>(reversed);
    }
  }
  void Put(BitWriter& w, size_t symbol) const { w.Bits(bits[symbol], lengths[symbol]); }
  uint64_t Cost(const uint32_t* frequencies, size_t n) const {
    uint64_t sum = 0;
    for (size_t s = 0; s < n; ++s) sum += uint64_t{frequencies[s]} * lengths[s];
    return sum;
  }
};

// Deflate's fixed codes: literals and lengths of 7 to 9 bits, distances of 5.
HuffmanCode FixedLiteralCode() {
  std::vector<uint8_t> l(288, 8);
  std::fill(l.begin() + 144, l.begin() + 256, 9);
  std::fill(l.begin() + 256, l.begin() + 280, 7);
  return HuffmanCode(std::move(l));
}

// The code lengths of a dynamic block's two codes as one run-length coded sequence: 16 repeats
// the last length 3..6 times, 17 and 18 give 3..10 and 11..138 zeros. Each entry is the
// symbol and, above it, its extra bits' value.
constexpr uint8_t kRunExtraBits[kRunSymbols] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
constexpr uint8_t kLengthOrder[kRunSymbols] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// At most one entry for each length.
struct LengthRuns {
  uint16_t entries[kLiterals + kDistances];
  size_t size = 0;
};

LengthRuns RunLengths(const uint8_t* lengths, size_t n) {
  LengthRuns runs;
  const auto put = [&](size_t symbol, size_t extra) { runs.entries[runs.size++] = static_cast<uint16_t>(extra << 8 | symbol); };
  for (size_t i = 0; i < n;) {
    const uint8_t l = lengths[i];
    size_t run = 1;
    while (i + run < n && lengths[i + run] == l) ++run;
    i += run;
    if (l != 0) {
      put(l, 0);
      --run;
    }
    while (run >= 3) {
      const size_t take = std::min<size_t>(run, l ? 6 : 138);
      if (l) put(16, take - 3);
      else if (take >= 11) put(18, take - 11);
      else put(17, take - 3);
      run -= take;
    }
    for (; run > 0; --run) put(l, 0);
  }
  return runs;
}

void PutSymbols(BitWriter& w, const std::vector<Symbol>& symbols, const HuffmanCode& literals,
                const HuffmanCode& distances) {
  for (const Symbol& s : symbols) {
    if (s.distance == 0) {
      literals.Put(w, s.value);
      continue;
    }
    const Coded l = LengthCode(s.value), d = DistanceCode(s.distance);
    literals.Put(w, l.symbol);
    w.Bits(l.extra, l.extra_bits);
    distances.Put(w, d.symbol);
    w.Bits(d.extra, d.extra_bits);
  }
  literals.Put(w, 256);
}

// One block of `symbols`, which stand for the `n` bytes at `raw`, in the cheapest of the three
// codings.
void PutBlock(BitWriter& w, const std::vector<Symbol>& symbols, const uint8_t* raw, size_t n, bool last) {
  uint32_t count[kLiterals + kDistances] = {};
  uint32_t* const distance_count = count + kLiterals;
  uint64_t extra_bits = 0;
  for (const Symbol& s : symbols) {
    if (s.distance == 0) {
      ++count[s.value];
      continue;
    }
    const Coded l = LengthCode(s.value), d = DistanceCode(s.distance);
    ++count[l.symbol];
    ++distance_count[d.symbol];
    extra_bits += static_cast<uint64_t>(l.extra_bits + d.extra_bits);
  }
  count[256] = 1;
  // A block of literals still gets a distance code of two symbols, which every decoder takes.
  if (std::all_of(distance_count, distance_count + kDistances, [](uint32_t c) { return c == 0; })) distance_count[0] = 1;

  const HuffmanCode literals(HuffmanLengths({count, kLiterals}, 15));
  const HuffmanCode distances(HuffmanLengths({distance_count, kDistances}, 15));
  size_t literal_used = kLiterals, distance_used = kDistances;
  while (literals.lengths[literal_used - 1] == 0) --literal_used;
  while (distances.lengths[distance_used - 1] == 0) --distance_used;
  uint8_t sequence[kLiterals + kDistances];
  std::copy_n(literals.lengths.begin(), literal_used, sequence);
  std::copy_n(distances.lengths.begin(), distance_used, sequence + literal_used);
  const LengthRuns runs = RunLengths(sequence, literal_used + distance_used);
  uint32_t run_count[kRunSymbols] = {};
  for (size_t k = 0; k < runs.size; ++k) ++run_count[runs.entries[k] & 0xFF];
  const HuffmanCode run_code(HuffmanLengths(run_count, 7));
  size_t run_lengths_sent = kRunSymbols;
  while (run_lengths_sent > 4 && run_code.lengths[kLengthOrder[run_lengths_sent - 1]] == 0) --run_lengths_sent;

  uint64_t dynamic_bits = 3 + 14 + 3 * run_lengths_sent + run_code.Cost(run_count, kRunSymbols) + extra_bits +
                          literals.Cost(count, kLiterals) + distances.Cost(distance_count, kDistances);
  for (size_t s = 16; s < kRunSymbols; ++s) dynamic_bits += uint64_t{run_count[s]} * kRunExtraBits[s];
  const HuffmanCode fixed_literals = FixedLiteralCode();
  uint64_t fixed_bits = 3 + extra_bits + fixed_literals.Cost(count, kLiterals);
  for (size_t s = 0; s < kDistances; ++s) fixed_bits += uint64_t{distance_count[s]} * 5;
  const uint64_t stored_chunks = std::max<size_t>(1, (n + kStoredMax - 1) / kStoredMax);
  const uint64_t stored_bits = 8 * n + stored_chunks * (3 + 7 + 32);

  if (stored_bits < dynamic_bits && stored_bits < fixed_bits) {
    size_t at = 0;
    do {
      const size_t chunk = std::min(kStoredMax, n - at);
      w.Bits(last && at + chunk == n, 3);  // type 0 above the final-block bit
      w.AlignToByte();
      w.Bits(static_cast<uint32_t>(chunk | (~chunk & 0xFFFF) << 16), 32);
      w.AlignToByte();
      w.Bytes(raw + at, chunk);
      at += chunk;
    } while (at < n);
    return;
  }
  if (fixed_bits <= dynamic_bits) {
    w.Bits(last | 1 << 1, 3);
    PutSymbols(w, symbols, fixed_literals, HuffmanCode(std::vector<uint8_t>(kDistances, 5)));
    return;
  }
  w.Bits(last | 2 << 1, 3);
  w.Bits(static_cast<uint32_t>((literal_used - 257) | (distance_used - 1) << 5 | (run_lengths_sent - 4) << 10), 14);
  for (size_t k = 0; k < run_lengths_sent; ++k) w.Bits(run_code.lengths[kLengthOrder[k]], 3);
  for (size_t k = 0; k < runs.size; ++k) {
    const uint16_t r = runs.entries[k];
    run_code.Put(w, r & 0xFF);
    w.Bits(r >> 8, kRunExtraBits[r & 0xFF]);
  }
  PutSymbols(w, symbols, literals, distances);
}

size_t MatchLength(const uint8_t* a, const uint8_t* b, size_t limit) {
  size_t n = 0;
  for (; n + 8 <= limit; n += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + static_cast<size_t>(std::countr_zero(x ^ y)) / 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// Finds the matches of `data` and sends them block by block.
class Deflater {
 public:
  Deflater(std::span<const uint8_t> data, BitWriter& w)
      : data_(data.data()), n_(static_cast<int>(data.size())), w_(w), head_(size_t{1} << kHashBits, -1),
        chain_(kWindow, -1) {
    block_.reserve(kBlockSymbols);
  }

  void Run() {
    // The match found at i - 1, while the byte there is still to be sent.
    bool pending = false;
    int pending_length = 0, pending_distance = 0;
    for (int i = 0; i < n_;) {
      const int candidate = Insert(i);
      int length = 0, distance = 0;
      if (candidate >= 0 && pending_length < kMaxLazy) {
        Longest(i, candidate, pending_length, length, distance);
        if (length == kMinMatch && distance > kTooFar) length = 0;
      }
      if (pending && pending_length >= kMinMatch && length <= pending_length) {
        Emit({static_cast<uint16_t>(pending_length), static_cast<uint16_t>(pending_distance)});
        const int end = i - 1 + pending_length;
        for (int k = i + 1; k < end; ++k) Insert(k);
        i = end;
        pending = false;
        pending_length = 0;
        continue;
      }
      if (pending) Emit({data_[i - 1], 0});
      pending = true;
      pending_length = length;
      pending_distance = distance;
      ++i;
    }
    if (pending) Emit({data_[n_ - 1], 0});
    PutBlock(w_, block_, data_ + block_start_, static_cast<size_t>(n_) - block_start_, true);
  }

 private:
  void Emit(Symbol s) {
    if (block_.size() == kBlockSymbols) {
      PutBlock(w_, block_, data_ + block_start_, block_bytes_, false);
      block_start_ += block_bytes_;
      block_bytes_ = 0;
      block_.clear();
    }
    block_.push_back(s);
    block_bytes_ += s.distance ? s.value : 1;
  }

  // Chains position `i` under its hash; the newest earlier position of that hash, or -1.
  int Insert(int i) {
    if (i + kHashBytes > n_) return -1;
    uint32_t v;
    std::memcpy(&v, data_ + i, sizeof v);
    int& head = head_[(v * 2654435761u) >> (32 - kHashBits)];
    const int older = head;
    chain_[static_cast<size_t>(i & (kWindow - 1))] = older;
    head = i;
    return older;
  }

  // The longest match at `i` longer than `better_than`, starting the search at `candidate`;
  // its length is 0 when there is none.
  void Longest(int i, int candidate, int better_than, int& length, int& distance) const {
    const int limit = std::min(kMaxMatch, n_ - i);
    const int nice = std::min(kNiceLength, limit);
    int best = std::max(better_than, kMinMatch - 1);
    if (best >= limit) return;
    int chain = better_than >= kGoodLength ? kMaxChain / 4 : kMaxChain;
    const uint8_t* here = data_ + i;
    for (; candidate >= i - kMaxDistance && candidate >= 0 && chain-- > 0;
         candidate = chain_[static_cast<size_t>(candidate & (kWindow - 1))]) {
      const uint8_t* there = data_ + candidate;
      if (there[best] != here[best] || there[0] != here[0]) continue;
      const int got = static_cast<int>(MatchLength(there, here, static_cast<size_t>(limit)));
      if (got > best) {
        best = length = got;
        distance = i - candidate;
        if (got >= nice) break;
      }
    }
  }

  const uint8_t* data_;
  int n_;
  BitWriter& w_;
  std::vector<int> head_;
  std::vector<int> chain_;  // by position modulo the window: the older position of its hash
  std::vector<Symbol> block_;
  size_t block_start_ = 0, block_bytes_ = 0;
};

uint32_t Adler32(std::span<const uint8_t> data) {
  constexpr uint32_t kBase = 65521;
  constexpr size_t kRun = 5552;  // the most bytes before the sums could overflow 32 bits
  uint32_t a = 1, b = 0;
  for (size_t at = 0; at < data.size(); at += kRun) {
    const size_t end = std::min(data.size(), at + kRun);
    size_t i = at;
    for (; i + 16 <= end; i += 16) {  // sixteen bytes at once: b gains 16 a and their weighted sum
      uint32_t sum = 0, weighted = 0;
      for (size_t k = 0; k < 16; ++k) {
        sum += data[i + k];
        weighted += static_cast<uint32_t>(16 - k) * data[i + k];
      }
      b += 16 * a + weighted;
      a += sum;
    }
    for (; i < end; ++i) {
      a += data[i];
      b += a;
    }
    a %= kBase;
    b %= kBase;
  }
  return b << 16 | a;
}

}  // namespace

std::vector<uint8_t> ZlibCompress(std::span<const uint8_t> data) {
  std::vector<uint8_t> out = {0x78, 0x9C};  // deflate, 32 KB window, default level
  BitWriter w(out, data.size() / 8 + 64);
  Deflater(data, w).Run();
  w.AlignToByte();
  const uint32_t adler = Adler32(data);
  const uint8_t trailer[4] = {static_cast<uint8_t>(adler >> 24), static_cast<uint8_t>(adler >> 16),
                              static_cast<uint8_t>(adler >> 8), static_cast<uint8_t>(adler)};
  w.Bytes(trailer, 4);
  w.Finish();
  return out;
}

}  // namespace quirn::host
