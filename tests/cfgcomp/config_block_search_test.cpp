/*
 * Checks the shift values of a pattern scan for known patterns, then compares its finds with those
 * of a plain search on random data.
 */
#include "cfgcomp/config_block_search.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quirn::cfgcomp {
namespace {

TEST(PatternScan, ShiftTableOfTheMagic) {
  // A byte's shift is its distance from the end of the pattern, counting the last byte as 1; a
  // byte not in the pattern gives the length plus one.
  const PatternScan scan("*QCF6");
  EXPECT_EQ(scan.Shift('*'), 5u);
  EXPECT_EQ(scan.Shift('Q'), 4u);
  EXPECT_EQ(scan.Shift('C'), 3u);
  EXPECT_EQ(scan.Shift('F'), 2u);
  EXPECT_EQ(scan.Shift('6'), 1u);
  EXPECT_EQ(scan.Shift('x'), 6u);
  // These values fit the gap back to the last byte's previous occurrence: "abca" has two bytes
  // between, "abaa" none, and without a repeat it is the length minus one.
  EXPECT_EQ(scan.LastShift(), 4u);
  EXPECT_EQ(PatternScan("abca").LastShift(), 2u);
  EXPECT_EQ(PatternScan("abaa").LastShift(), 0u);
}

// Finds the lowest position, as a plain search would, on data made of the pattern's own bytes.
TEST(PatternScan, AgreesWithAPlainSearch) {
  // The fixed seed gives the same data on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (const std::string pattern : {"*QCF6", "abca", "aaab", "abaa"}) {
    const PatternScan scan(pattern);
    // The extra "x" is in none of the patterns, so absent bytes are tried too.
    const std::string alphabet = pattern + "x";
    for (int round = 0; round < 3000; ++round) {
      // Lengths run from 0 to 39, which includes empty data and data shorter than the pattern.
      std::string data(rng() % 40, ' ');
      for (char& c : data) c = alphabet[rng() % alphabet.size()];
      const size_t expected = data.find(pattern);
      const auto found =
          scan.Find(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
      ASSERT_EQ(found.has_value(), expected != std::string::npos) << pattern << " in " << data;
      if (found) {
        ASSERT_EQ(*found, expected) << pattern << " in " << data;
      }
    }
  }
}

}  // namespace
}  // namespace quirn::cfgcomp
