// The adaptive code model against the plainly written reference, through the first halving
// of the counts and beyond, and the fixed position code.
#include "selfshow/format/code_model.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "tests/codec/reference_stream.hpp"

namespace quirn::test {
namespace {

using selfshow::CodeModel;

// Both layouts describe the same tree: same counts, same children, same parent of every node
// and the same leaf for every symbol.
void ExpectSameTree(const CodeModel& model, const ReferenceModel& ref, int update) {
  ASSERT_EQ(0, std::memcmp(model.freq, ref.freq, sizeof ref.freq)) << "after update " << update;
  ASSERT_EQ(0, std::memcmp(model.son, ref.son, sizeof ref.son)) << "after update " << update;
  for (int n = 0; n < selfshow::kNodeCount; ++n) {
    ASSERT_EQ(model.Parent(n), ref.parent[n]) << "node " << n << " after update " << update;
  }
  for (int s = 0; s < selfshow::kSymbolCount; ++s) {
    ASSERT_EQ(model.leaf[s], ref.parent[s + selfshow::kNodeCount])
        << "symbol " << s << " after update " << update;
  }
}

TEST(CodeModel, StartsWithCodesOfEightAndNineBits) {
  CodeModel model;
  selfshow::StartModel(model);
  std::map<int, int> lengths;
  for (int s = 0; s < selfshow::kSymbolCount; ++s) ++lengths[selfshow::CodeLength(model, s)];
  EXPECT_EQ(lengths, (std::map<int, int>{{8, 191}, {9, 130}}));
  EXPECT_EQ(model.freq[selfshow::kRoot], 321);
}

// Symbol sequences of different shapes, each long enough for two halvings of the counts.
struct Sequence {
  const char* name;
  int (*next)(std::mt19937& rng);
};
void PrintTo(const Sequence& c, std::ostream* os) { *os << c.name; }

class CodeModelAgainstReference : public testing::TestWithParam<Sequence> {};

// Runs 70,000 updates of `sequence` through `update` and the reference side by side, comparing
// the trees after every update that `compare_at` picks.
template <class Update, class CompareAt>
void FollowReference(const Sequence& sequence, uint32_t seed, Update update, CompareAt compare_at) {
  std::mt19937 rng(seed);
  CodeModel model;
  selfshow::StartModel(model);
  ReferenceModel ref;
  int halvings = 0;
  for (int n = 1; n <= 70000; ++n) {
    const int symbol = sequence.next(rng);
    const bool halves = model.freq[selfshow::kRoot] == selfshow::kMaxCount;
    halvings += halves;
    update(model, symbol);
    ref.Update(symbol);
    if (compare_at(n, halves) || (n > 32440 && n < 32460)) {
      ExpectSameTree(model, ref, n);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
  EXPECT_GE(halvings, 2);
}

TEST_P(CodeModelAgainstReference, KeepsTheSameTreeAcrossHalvings) {
  // Every update near a halving, a sample of the others.
  FollowReference(
      GetParam(), 7, [](CodeModel& model, int symbol) { selfshow::UpdateModel(model, symbol); },
      [](int n, bool halves) { return halves || n % 101 == 0; });
}

// The update that climbs the path read on the way down (as the decoder has it) instead of the
// parent links.
TEST_P(CodeModelAgainstReference, KeepsTheSameTreeWhenUpdatedAlongTheReadPath) {
  FollowReference(
      GetParam(), 11,
      [](CodeModel& model, int symbol) {
        std::vector<uint16_t> up;
        for (unsigned node = model.leaf[symbol]; node != selfshow::kRoot; node = model.Parent(node)) {
          up.push_back(static_cast<uint16_t>(node));
        }
        const std::vector<uint16_t> path(up.rbegin(), up.rend());
        selfshow::UpdateModelOnPath(model, symbol, path.data(), static_cast<int>(path.size()));
      },
      [](int n, bool) { return n % 97 == 0; });
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CodeModelAgainstReference,
    testing::Values(
        Sequence{"Uniform", [](std::mt19937& rng) { return static_cast<int>(rng() % 321); }},
        Sequence{"FewLiterals", [](std::mt19937& rng) { return static_cast<int>(97 + rng() % 8); }},
        Sequence{"Skewed",
                 [](std::mt19937& rng) {
                   // Geometric: half the updates symbol 0, a quarter symbol 1, ...
                   int s = 0;
                   while (s < 320 && (rng() & 1)) ++s;
                   return s;
                 }},
        Sequence{"TextLike",
                 [](std::mt19937& rng) {
                   const unsigned r = rng() % 100;
                   if (r < 60) return static_cast<int>(" etaoinshrdlu"[rng() % 13]);
                   if (r < 85) return static_cast<int>(256 + rng() % 12);
                   return static_cast<int>(rng() % 321);
                 }}),
    [](const testing::TestParamInfo<Sequence>& info) { return info.param.name; });

TEST(CodeModel, HalvesWhenTheRootHasReachedMaxCount) {
  CodeModel model;
  selfshow::StartModel(model);
  for (int update = 1; update <= 32447; ++update) selfshow::UpdateModel(model, update % 5);
  EXPECT_EQ(model.freq[selfshow::kRoot], selfshow::kMaxCount);
  selfshow::UpdateModel(model, 0);
  EXPECT_LT(model.freq[selfshow::kRoot], 0x4200);
  EXPECT_GT(model.freq[selfshow::kRoot], 0x4000);
}

TEST(PositionCode, IsACompletePrefixCodeWithTheStatedLengths) {
  std::map<int, int> lengths;
  double kraft = 0;
  for (int a = 0; a < 64; ++a) {
    const auto [la, ca] = selfshow::kPositionCode[a];
    ++lengths[la];
    kraft += 1.0 / (1 << la);
    for (int b = 0; b < 64; ++b) {
      const auto [lb, cb] = selfshow::kPositionCode[b];
      if (a != b && la <= lb) {
        EXPECT_NE(ca, cb & ((1 << la) - 1)) << a << " is a prefix of " << b;
      }
    }
    if (a > 0) {
      EXPECT_LE(selfshow::kPositionCode[a - 1].length, la);
    }
  }
  EXPECT_EQ(lengths, (std::map<int, int>{{3, 1}, {4, 3}, {5, 8}, {6, 12}, {7, 24}, {8, 16}}));
  EXPECT_DOUBLE_EQ(kraft, 1.0);
}

}  // namespace
}  // namespace quirn::test
