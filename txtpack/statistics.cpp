/*
 * Works out and words the change in size; an empty input is caught before it can become a division
 * by zero.
 */
#include "txtpack/statistics.hpp"

#include <cstdio>

namespace quirn::txtpack {

double OutputPercentage(int32_t InSize, int32_t OutSize) {
  if (InSize == 0) return 100.0;
  return static_cast<double>(OutSize) / static_cast<double>(InSize) * 100.0;
}

std::string StatisticsText(int32_t InSize, int32_t OutSize) {
  char percent[64];
  std::snprintf(percent, sizeof percent, "%3.2f", OutputPercentage(InSize, OutSize));
  // Taken in 64 bits so that it cannot overflow; growth from 100 to 120 bytes gives -20.
  const int64_t removed = int64_t{InSize} - OutSize;
  return "  " + std::to_string(removed) + " bytes removed. Outfile-size is " + percent + "% of infile-size.\r\n";
}

}  // namespace quirn::txtpack
