/*
 * Finds matches in a ring of recent text through binary search trees, one for each first byte, and
 * packs the resulting codes into bytes. Run emits a literal or a match for the current position,
 * then for each byte consumed it reads the next one, deletes the position whose bytes are being
 * overwritten and inserts the new one. The return value of Insert and match_pos together describe
 * the match for the next round.
 */
#include "tests/codec/reference_compressor.hpp"

#include <vector>

#include "selfshow/format/code_model.hpp"
#include "tests/codec/reference_stream.hpp"

namespace quirn::test {

namespace {

// At most 4162 - 67 = 4095 earlier positions are in the trees, so a match has d from 0 to 4094 and
// 4095 stays free for the end marker.
constexpr int N = 4162;  // ring positions
constexpr int F = 67;    // longest match
// Slot N of the link arrays takes the writes made through absent children, so those need no test.
constexpr int Nil = N;

struct Reference {
  const std::string& text;
  size_t in = 0;
  std::vector<int> bits;
  ReferenceModel model;
  std::vector<int> right = std::vector<int>(N + 257, Nil);
  std::vector<int> left = std::vector<int>(N + 1, Nil);
  std::vector<int> parent = std::vector<int>(N + 1, Nil);
  std::vector<unsigned char> ring = std::vector<unsigned char>(N + F - 1, 0);
  int match_pos = 0;

  explicit Reference(const std::string& t) : text(t) {}

  void Bits(unsigned value, int n) {
    for (int k = 0; k < n; ++k) bits.push_back((value >> k) & 1);
  }
  void Symbol(int s) {
    for (int b : model.Code(s)) bits.push_back(b);
    model.Update(s);
  }
  void Position(int d) {
    const auto& code = selfshow::kPositionCode[d >> 6];
    Bits(code.code, code.length);
    Bits(d & 63, 6);
  }

  // Nearer: the smaller distance back from r.
  static int Back(int r, int p) { return (r - p + N) % N; }

  // Returns the longest match length, or 2 when no match of 3 bytes or more exists; match_pos is
  // then stale.
  int Insert(int r) {
    int p = N + 1 + ring[r];
    bool go_right = true;
    int best = 2;
    for (;;) {
      int& link = go_right ? right[p] : left[p];
      if (link == Nil) {
        link = r;
        parent[r] = p;
        left[r] = right[r] = Nil;
        return best;
      }
      p = link;
      int i = 0;
      while (i < F && ring[p + i] == ring[r + i]) ++i;
      // All 67 bytes agree, so the newer position takes the old one's place in the tree; the Nil
      // parent makes a later Delete of p do nothing.
      if (i == F) {
        parent[r] = parent[p];
        left[r] = left[p];
        right[r] = right[p];
        parent[left[p]] = r;
        parent[right[p]] = r;
        if (right[parent[p]] == p) {
          right[parent[p]] = r;
        } else {
          left[parent[p]] = r;
        }
        parent[p] = Nil;
        match_pos = p;
        return F;
      }
      go_right = ring[p + i] < ring[r + i];
      if (i > best) {
        best = i;
        match_pos = p;
      } else if (i == best && best >= 3 && Back(r, p) < Back(r, match_pos)) {
        match_pos = p;
      }
    }
  }

  void Delete(int p) {
    if (parent[p] == Nil) return;
    int q;
    if (right[p] == Nil) {
      q = left[p];
    } else if (left[p] == Nil) {
      q = right[p];
    } else {
      q = right[p];
      // With two children, the leftmost node of the right subtree takes p's place, which keeps the
      // tree's order.
      if (left[q] != Nil) {
        while (left[q] != Nil) q = left[q];
        left[parent[q]] = right[q];
        parent[right[q]] = parent[q];
        right[q] = right[p];
        parent[right[p]] = q;
      }
      left[q] = left[p];
      parent[left[p]] = q;
    }
    parent[q] = parent[p];
    if (right[parent[p]] == p) {
      right[parent[p]] = q;
    } else {
      left[parent[p]] = q;
    }
    parent[p] = Nil;
  }

  std::string Run() {
    int lookahead = 0;
    while (lookahead < F && in < text.size()) ring[lookahead++] = text[in++];
    int current = 0;
    int length = Insert(0);
    while (lookahead > 0) {
      // Zeros behind the end of the text may have matched too.
      if (length > lookahead) length = lookahead;
      int steps = 1;
      if (length < 3) {
        Symbol(ring[current]);
      } else {
        Symbol(length + 253);
        // A match at 4160 seen from position 2 lies 4 back: (2 - 1 - 4160 + 4162) % 4162 = 3.
        Position((current - 1 - match_pos + N) % N);
        steps = length;
      }
      for (; steps > 0; --steps) {
        unsigned char c = 0;
        if (lookahead == F && in < text.size()) {
          c = text[in++];
        } else {
          --lookahead;
        }
        current = (current + 1) % N;
        ring[current + F - 1] = c;
        // The ring's first 66 bytes are repeated behind its end so that Insert can compare without
        // wrapping.
        if (current + F - 1 >= N) ring[current + F - 1 - N] = c;
        Delete((current + F - 1) % N);
        length = Insert(current);
      }
    }
    Symbol(256);
    Position(4095);
    std::string out((bits.size() + 7) / 8, '\0');
    for (size_t k = 0; k < bits.size(); ++k) out[k / 8] |= static_cast<char>(bits[k] << (k % 8));
    return out;
  }
};

}  // namespace

std::string ReferenceCompress(const std::string& text) { return Reference(text).Run(); }

}  // namespace quirn::test
