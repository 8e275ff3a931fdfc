// The zlib streams of the own PNG writer, read back by zlib, and the Huffman code lengths
// under them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/host/deflate.hpp"
#include "platform/host/huffman_lengths.hpp"

namespace quirn::test {
namespace {

struct Inflated {
  bool ok = false;
  std::vector<uint8_t> data;
  std::vector<int> block_types;  // 0 stored, 1 fixed, 2 dynamic, in stream order
  std::vector<int> stored_lengths;  // LEN of each stored block (-1 when NLEN does not match)
};

// Inflates block by block, reading each block's type from the three header bits that follow
// the previous block's end.
Inflated Inflate(const std::vector<uint8_t>& stream) {
  Inflated r;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return r;
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  std::vector<uint8_t> buffer(1 << 16);
  bool at_block_start = false;
  for (;;) {
    if (at_block_start && z.avail_in > 0) {
      const size_t bit = static_cast<size_t>(z.next_in - stream.data()) * 8 - static_cast<size_t>(z.data_type & 63);
      const uint32_t word = stream[bit / 8] | (bit / 8 + 1 < stream.size() ? stream[bit / 8 + 1] << 8 : 0);
      r.block_types.push_back(static_cast<int>((word >> (bit % 8 + 1)) & 3));
      const size_t len_at = (bit + 3 + 7) / 8;  // a stored block's LEN and NLEN follow on a byte boundary
      if (r.block_types.back() == 0 && len_at + 4 <= stream.size()) {
        const unsigned len = stream[len_at] | stream[len_at + 1] << 8, nlen = stream[len_at + 2] | stream[len_at + 3] << 8;
        r.stored_lengths.push_back(len == (~nlen & 0xFFFF) ? static_cast<int>(len) : -1);
      }
    }
    z.next_out = buffer.data();
    z.avail_out = static_cast<uInt>(buffer.size());
    const int status = inflate(&z, Z_BLOCK);
    r.data.insert(r.data.end(), buffer.data(), z.next_out);
    if (status == Z_STREAM_END) {
      r.ok = z.avail_in == 0;
      break;
    }
    if (status != Z_OK) break;
    // Stopped after the zlib header or at the end of a block that was not the last.
    at_block_start = status == Z_OK && (z.data_type & 128) && !(z.data_type & 64);
  }
  inflateEnd(&z);
  return r;
}

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed, int alphabet = 256) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v) b = static_cast<uint8_t>(rng() % static_cast<uint32_t>(alphabet));
  return v;
}

// Every three-byte string over 16 letters once: no match at all, yet only 16 literals.
std::vector<uint8_t> DeBruijn16() {
  std::vector<uint8_t> seq;
  std::vector<int> a(3 * 16, 0);
  std::function<void(int, int)> db = [&](int t, int p) {
    if (t > 3) {
      if (3 % p == 0)
        for (int j = 1; j <= p; ++j) seq.push_back(static_cast<uint8_t>('a' + a[static_cast<size_t>(j)]));
      return;
    }
    a[static_cast<size_t>(t)] = a[static_cast<size_t>(t - p)];
    db(t + 1, p);
    for (int j = a[static_cast<size_t>(t - p)] + 1; j < 16; ++j) {
      a[static_cast<size_t>(t)] = j;
      db(t + 1, t);
    }
  };
  db(1, 1);
  return seq;
}

std::vector<uint8_t> Periodic(size_t period, size_t n, uint32_t seed) {
  const std::vector<uint8_t> unit = RandomBytes(period, seed);
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = unit[i % period];
  return v;
}

// Words of a small vocabulary: many short matches, some of them far back.
std::vector<uint8_t> Words(size_t n) {
  const char* vocabulary[] = {"the ", "cat ", "sat ", "on ", "a ", "mat ", "and ", "then ", "went ", "home\r\n",
                              "quietly ", "to ", "sleep ", "under ", "table "};
  std::mt19937 rng(7);
  std::string s;
  while (s.size() < n) s += vocabulary[rng() % std::size(vocabulary)];
  s.resize(n);
  return {s.begin(), s.end()};
}

// The same 258 bytes again and again, cut after 3, 4, ... 258 of them by fresh noise: matches
// of every length, at ever larger distances.
std::vector<uint8_t> EveryMatchLength() {
  const std::vector<uint8_t> unit = RandomBytes(258, 21), noise = RandomBytes(8 * 256, 22);
  std::vector<uint8_t> v(unit);
  for (size_t length = 3; length <= 258; ++length) {
    v.insert(v.end(), unit.begin(), unit.begin() + static_cast<long>(length));
    v.insert(v.end(), noise.begin() + static_cast<long>(8 * (length - 3)), noise.begin() + static_cast<long>(8 * (length - 2)));
  }
  return v;
}

struct StreamCase {
  const char* name;
  std::vector<uint8_t> data;
  std::set<int> block_types;  // those the stream must consist of; empty: any
  size_t most_bytes;          // the stream's largest acceptable size; 0: no bound
};

TEST(Deflate, StreamsInflateToTheirData) {
  const StreamCase cases[] = {
      {"empty", {}, {1}, 16},
      {"one byte", {42}, {1}, 16},
      {"three bytes", {1, 2, 3}, {1}, 16},
      {"short text", Words(100), {}, 0},
      {"1 MB of zeros (runs past the window)", std::vector<uint8_t>(1 << 20, 0), {2}, 2048},
      {"200 KB of noise (stored blocks past 64 KB)", RandomBytes(200000, 1), {0}, 200000 + 200},
      {"literals without a match", DeBruijn16(), {2}, 16 * 16 * 16 * 9 / 16},
      {"five letters at random (2.3 bits each)", RandomBytes(100000, 2, 5), {2}, 100000 * 3 / 8},
      {"a period of 32767 bytes (the farthest match)", Periodic(32767, 150000, 3), {}, 32767 + 32767 / 8},
      {"a period of 32768 bytes (just out of reach)", Periodic(32768, 100000, 4), {}, 0},
      {"a period of 258 bytes (the longest match)", Periodic(258, 100000, 5), {}, 2000},
      {"words", Words(300000), {2}, 300000 / 3},
      {"matches of every length", EveryMatchLength(), {}, 258 + 256 * 8 + 256 * 6},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> stream = host::ZlibCompress(c.data);
    const Inflated back = Inflate(stream);
    ASSERT_TRUE(back.ok);
    EXPECT_TRUE(back.data == c.data);
    ASSERT_FALSE(back.block_types.empty());
    if (!c.block_types.empty()) {
      EXPECT_EQ(std::set<int>(back.block_types.begin(), back.block_types.end()), c.block_types);
    }
    if (c.most_bytes != 0) {
      EXPECT_LE(stream.size(), c.most_bytes);
    }
  }
}

TEST(Deflate, NoiseIsStoredInBlocksThatAddUpToIt) {
  const std::vector<uint8_t> noise = RandomBytes(3 * 65535 + 7, 9);
  const Inflated back = Inflate(host::ZlibCompress(noise));
  ASSERT_TRUE(back.ok);
  EXPECT_TRUE(back.data == noise);
  int64_t stored = 0;
  for (int len : back.stored_lengths) {
    EXPECT_GT(len, 0);
    stored += len;
  }
  // All of it but perhaps a short tail that a code takes in fewer bits.
  EXPECT_LE(stored, static_cast<int64_t>(noise.size()));
  EXPECT_GE(stored, static_cast<int64_t>(noise.size()) - 64);
}

// The cost of an optimal (unlimited) prefix code, by the textbook priority queue.
uint64_t OptimalCost(const std::vector<uint32_t>& f) {
  std::priority_queue<uint64_t, std::vector<uint64_t>, std::greater<>> q;
  for (uint32_t x : f)
    if (x) q.push(x);
  uint64_t cost = 0;
  while (q.size() > 1) {
    const uint64_t a = q.top();
    q.pop();
    const uint64_t b = q.top();
    q.pop();
    cost += a + b;
    q.push(a + b);
  }
  return cost;
}

struct LengthCase {
  const char* name;
  std::vector<uint32_t> frequencies;
  int max_length;
  bool limit_binds;  // the optimal code is longer than the limit
};

std::vector<uint32_t> Fibonacci(size_t n) {
  std::vector<uint32_t> f{1, 1};
  while (f.size() < n) f.push_back(f[f.size() - 1] + f[f.size() - 2]);
  return f;
}

TEST(HuffmanLengths, CompleteWithinTheLimitAndOptimalWhereItAllows) {
  std::vector<uint32_t> sparse(286, 0);
  sparse[3] = 10;
  sparse[200] = 1;
  sparse[256] = 1;
  sparse[285] = 500;
  std::vector<uint32_t> skewed(19, 0);
  for (size_t i = 0; i < 19; ++i) skewed[i] = 1u << i;
  const LengthCase cases[] = {
      {"two symbols", {5, 0, 9}, 15, false},
      {"uniform 256", std::vector<uint32_t>(256, 3), 15, false},
      {"sparse literals", sparse, 15, false},
      {"powers of two", {1, 1, 2, 4, 8, 16, 32, 64}, 15, false},
      {"Fibonacci past 15 bits", Fibonacci(30), 15, true},
      {"doubling run-length counts past 7 bits", skewed, 7, true},
      {"ties everywhere", std::vector<uint32_t>(30, 1), 5, false},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> l = host::HuffmanLengths(c.frequencies, c.max_length);
    ASSERT_EQ(l.size(), c.frequencies.size());
    uint64_t space = 0, cost = 0;
    for (size_t s = 0; s < l.size(); ++s) {
      EXPECT_EQ(l[s] == 0, c.frequencies[s] == 0) << s;
      EXPECT_LE(l[s], c.max_length) << s;
      if (l[s]) space += uint64_t{1} << (c.max_length - l[s]);
      cost += uint64_t{c.frequencies[s]} * l[s];
    }
    EXPECT_EQ(space, uint64_t{1} << c.max_length);
    if (c.limit_binds) {
      EXPECT_GT(cost, OptimalCost(c.frequencies));
      EXPECT_EQ(*std::max_element(l.begin(), l.end()), c.max_length);
    } else {
      EXPECT_EQ(cost, OptimalCost(c.frequencies));
    }
    // The rarer symbol never has the shorter code.
    for (size_t a = 0; a < l.size(); ++a)
      for (size_t b = 0; b < l.size(); ++b)
        if (c.frequencies[a] && c.frequencies[a] < c.frequencies[b]) {
          EXPECT_GE(l[a], l[b]) << a << " " << b;
        }
  }
}

TEST(HuffmanLengths, ALoneSymbolGetsAPartner) {
  EXPECT_EQ(host::HuffmanLengths(std::vector<uint32_t>{0, 0, 7}, 15), (std::vector<uint8_t>{1, 0, 1}));
  EXPECT_EQ(host::HuffmanLengths(std::vector<uint32_t>{7, 0, 0}, 15), (std::vector<uint8_t>{1, 1, 0}));
  EXPECT_EQ(host::HuffmanLengths(std::vector<uint32_t>{0, 0, 0}, 15), (std::vector<uint8_t>{0, 0, 0}));
}

}  // namespace
}  // namespace quirn::test
