#pragma once
// A second, plainly written reader of the compressed stream for checking the modules against:
// the code model with one parent entry per node, and a parser that turns a stream into its
// items (literals, matches, end marker) one bit at a time.
#include <cstdint>
#include <string>
#include <vector>

namespace quirn::test {

struct ReferenceModel {
  static constexpr int T = 641;
  static constexpr int R = 640;
  uint16_t freq[T + 1];
  uint16_t son[T];
  uint16_t parent[T + 321];

  ReferenceModel();
  void Update(int symbol);
  // The current code of `symbol` in stream order.
  std::vector<int> Code(int symbol) const;

 private:
  void Increment(int symbol);
};

struct StreamItem {
  int symbol;    // 0 to 255: a literal; 256 to 320: a match
  int length;    // match length
  int position;  // d of the match
};

struct ParsedStream {
  std::vector<StreamItem> items;
  std::string text;
  bool ended = false;         // the end marker was read
  bool before_start = false;  // a match reached before the start of the text
  bool ran_out = false;       // the bits ended first
  size_t bits_read = 0;
};

// Parses `stream` followed by `fill` zero bytes.
ParsedStream ParseStream(const std::string& stream, int fill = 0);

}  // namespace quirn::test
