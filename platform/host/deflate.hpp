#pragma once
// A zlib stream writer (deflate with a 32 KB window), for PNG snapshots without an image
// library on the machine.
#include <cstdint>
#include <span>
#include <vector>

namespace quirn::host {

// `data` as one zlib stream: LZ77 over hash chains with lazy matching, in blocks that each take
// the cheapest of stored, fixed and dynamic Huffman coding.
std::vector<uint8_t> ZlibCompress(std::span<const uint8_t> data);

}  // namespace quirn::host
