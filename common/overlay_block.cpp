/*
 * Converts the tail records between structs and little-endian bytes one byte at a time, so the
 * host's byte order and struct padding do not matter.
 */
#include "common/overlay_block.hpp"

namespace quirn {

namespace {

// `width` is at most 4 and the field must lie within `b`; bytes 34h 12h give 1234h.
uint32_t Le(std::span<const uint8_t> b, size_t at, size_t width) {
  uint32_t v = 0;
  for (size_t i = 0; i < width; ++i) v |= uint32_t{b[at + i]} << (8 * i);
  return v;
}

}  // namespace

OverlayBlock ParseOverlayBlock(std::span<const uint8_t, kOverlayBlockSize> bytes) {
  OverlayBlock block;
  for (size_t i = 0; i < block.magic.size(); ++i) block.magic[i] = static_cast<char>(bytes[i]);
  // The six bytes at offset 4 are skipped, so the struct cannot rebuild the block.
  block.TableStart = Le(bytes, kTableStartField, 4);
  block.TableSize = static_cast<uint16_t>(Le(bytes, kTableSizeField, 2));
  return block;
}

FileInformation ParseFileInformation(std::span<const uint8_t, kFileInformationSize> bytes) {
  return FileInformation{Le(bytes, 0, 4), static_cast<uint16_t>(Le(bytes, 4, 2))};
}

std::array<uint8_t, kFileInformationSize> FileInformationBytes(const FileInformation& info) {
  std::array<uint8_t, kFileInformationSize> b{};
  for (size_t i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(info.TextOffset >> (8 * i));
  b[4] = static_cast<uint8_t>(info.TextSize);
  b[5] = static_cast<uint8_t>(info.TextSize >> 8);
  return b;
}

}  // namespace quirn
