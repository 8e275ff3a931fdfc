#pragma once
// Deterministic pseudo-English for the benchmarks: words of a Zipf-distributed vocabulary in
// sentences and paragraphs, lines wrapped at 72 columns with CR LF, as a DOS text file is.
#include <cstddef>
#include <cstdint>
#include <string>

namespace quirn::bench {

std::string PseudoText(size_t size, uint64_t seed = 1);

}  // namespace quirn::bench
