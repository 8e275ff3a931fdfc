#pragma once
// The closing statistics of a packing run.
#include <cstdint>
#include <string>

namespace quirn::txtpack {

// The output size as a percentage of the input size; exactly 100 for an empty input.
double OutputPercentage(int32_t InSize, int32_t OutSize);

// "  <saved> bytes removed. Outfile-size is <percent>% of infile-size." with CR LF; the
// percentage with two decimals, rounded, at least three characters wide.
std::string StatisticsText(int32_t InSize, int32_t OutSize);

}  // namespace quirn::txtpack
