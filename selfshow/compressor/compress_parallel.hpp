#pragma once
// The text compressor with its match search spread over threads (selfshow/compressor/tree_search.hpp):
// the same stream as CompressText byte for byte, for texts long enough to pay for the threads.
// Unlike CompressText it allocates: a fixed amount for its blocks, whatever the input's length.
#include <cstdint>

#include "selfshow/format/stream_routines.hpp"

namespace quirn::selfshow {

// Texts shorter than this go through CompressText on the calling thread alone: below it the
// threads cost more than they save (measured: 128 KB of text take longer with threads,
// 160 KB less). So a text of SELFSHOW, at most 64 KB, stays on one thread.
inline constexpr uint64_t kParallelFrom = 144 * 1024;

// Positions searched per block: large enough that the threads rarely wait for each other,
// small enough that the two blocks in flight stay a few megabytes.
inline constexpr uint32_t kSearchBlock = uint32_t{1} << 18;

// As CompressText on `threads` threads: the calling thread reads and codes, the others
// search; with 1 thread it is CompressText. `work_area` of CompressWorkSize() bytes serves the
// single-threaded runs. The read routine is called for 8,192 bytes at a time, ahead of the
// coding, and never again after a short block or a failure. `block` positions go through the
// search at a time; a text that ends inside the first block and is shorter than
// kParallelFrom stays on the calling thread.
uint16_t CompressTextParallel(void* user_data, ReadRoutine read, WriteRoutine write,
                              void* work_area, unsigned threads, uint32_t block = kSearchBlock);

}  // namespace quirn::selfshow
