#pragma once
// Code lengths of a length-limited Huffman code, for deflate's dynamic blocks.
#include <cstdint>
#include <span>
#include <vector>

namespace quirn::host {

inline constexpr size_t kMaxHuffmanSymbols = 288, kMaxHuffmanLength = 15;

// The length of each symbol's code (0 for a symbol of frequency 0), no length above
// `max_length`. The code is always complete (Kraft sum exactly 1), which even the strictest
// decoder accepts: a lone used symbol gets a partner of the same length 1. At most
// kMaxHuffmanSymbols symbols, `max_length` at most kMaxHuffmanLength and room for every used
// symbol (2^max_length >= their number).
std::vector<uint8_t> HuffmanLengths(std::span<const uint32_t> frequencies, int max_length);

}  // namespace quirn::host
