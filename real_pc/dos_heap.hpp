#pragma once
// DOS memory blocks (INT 21h 48h/49h/4Ah): the heap of a real-mode program. A block is named
// by its segment and counted in paragraphs of 16 bytes.
#include <cstdint>

namespace quirn::real_pc {

// The block's segment, 0 when DOS has no block that large.
uint16_t AllocateParagraphs(uint16_t paragraphs);
bool FreeBlock(uint16_t segment);
bool ResizeBlock(uint16_t segment, uint16_t paragraphs);
// The largest block DOS could give now.
uint16_t LargestFreeParagraphs();

constexpr uint16_t ParagraphsFor(uint32_t bytes) { return static_cast<uint16_t>((bytes + 15) / 16); }

}  // namespace quirn::real_pc
