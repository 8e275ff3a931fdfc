/*
 * Finds where an executable's image ends from its headers alone, reading through the caller's
 * ReadAt. ExecutableImage checks the signature and hands over to the DOS arithmetic or to one ELF
 * walk that serves both word sizes through a table of field offsets. Values are held in 64 bits
 * and checked against the 32-bit range before they are narrowed.
 */
#include "platform/image_size.hpp"

#include <algorithm>
#include <array>

namespace quirn {

namespace {

// Reads a little-endian number; the caller must ensure that at + width lies within `b` and that
// width is at most 8.
uint64_t Le(std::span<const uint8_t> b, size_t at, size_t width) {
  uint64_t v = 0;
  for (size_t i = 0; i < width; ++i) v |= uint64_t{b[at + i]} << (8 * i);
  return v;
}

std::optional<ImageInfo> DosImage(std::span<const uint8_t> h) {
  const auto last_page = static_cast<uint32_t>(Le(h, 2, 2));
  const auto pages = static_cast<uint32_t>(Le(h, 4, 2));
  if (pages == 0 && last_page != 0) return std::nullopt;  // a part of a page that does not exist
  uint32_t end = pages * 512;
  // A last page in use counts only its own bytes: 3 pages with 100 in the last give 1536 + 100 -
  // 512 = 1124. Pages is at least 1 here, so this cannot drop below zero.
  if (last_page != 0) end = end + last_page - 512;
  return ImageInfo{ImageKind::kDos, end};
}

// The header fields that locate the tables, for the 32- and 64-bit forms.
struct ElfLayout {
  size_t phoff, shoff, phentsize, phnum, shentsize, shnum;  // offsets of the fields
  size_t width;                                             // of offsets and sizes
  size_t header_size;
  size_t p_offset, p_filesz, sh_type, sh_offset, sh_size;   // within an entry
  size_t min_phentsize() const { return p_filesz + width; }
  size_t min_shentsize() const { return sh_size + width; }
};

constexpr ElfLayout kElf32{0x1C, 0x20, 0x2A, 0x2C, 0x2E, 0x30, 4, 0x34, 0x04, 0x10, 0x04, 0x10, 0x14};
constexpr ElfLayout kElf64{0x20, 0x28, 0x36, 0x38, 0x3A, 0x3C, 8, 0x40, 0x08, 0x20, 0x04, 0x18, 0x20};
constexpr uint32_t kShtNobits = 8;

std::optional<ImageInfo> ElfImage(ReadAt read, const ElfLayout& l) {
  std::array<uint8_t, 0x40> h{};
  if (!read(0, std::span<uint8_t>(h.data(), l.header_size))) return std::nullopt;
  const uint64_t phoff = Le(h, l.phoff, l.width), shoff = Le(h, l.shoff, l.width);
  const uint64_t phentsize = Le(h, l.phentsize, 2), phnum = Le(h, l.phnum, 2);
  const uint64_t shentsize = Le(h, l.shentsize, 2), shnum = Le(h, l.shnum, 2);
  // An absent table's offset is ignored. Bounding the others to 32 bits keeps the 64-bit sums
  // below from wrapping, as count and entry size have 16 bits each.
  if ((phnum && phoff > UINT32_MAX) || (shnum && shoff > UINT32_MAX)) return std::nullopt;
  uint64_t end = l.header_size;
  if (phnum) end = std::max(end, phoff + phentsize * phnum);
  if (shnum) end = std::max(end, shoff + shentsize * shnum);

  if (end > UINT32_MAX) return std::nullopt;  // tables beyond what a file offset here can reach

  // Entries too short for the fields read from them cannot be taken apart.
  std::array<uint8_t, 0x40> e{};
  // The upper limit protects the buffer `e`, which each entry is read into; the lower one is 20
  // bytes for 32-bit program headers and 40 for 64-bit ones.
  if (phnum && (phentsize < l.min_phentsize() || phentsize > e.size())) return std::nullopt;
  if (shnum && (shentsize < l.min_shentsize() || shentsize > e.size())) return std::nullopt;
  for (uint64_t i = 0; i < phnum; ++i) {
    // The narrowing loses nothing, because the whole table was found to end within 32 bits.
    if (!read(static_cast<uint32_t>(phoff + i * phentsize), std::span<uint8_t>(e.data(), phentsize)))
      return std::nullopt;
    const uint64_t offset = Le(e, l.p_offset, l.width), size = Le(e, l.p_filesz, l.width);
    if (offset > UINT32_MAX || size > UINT32_MAX) return std::nullopt;
    end = std::max(end, offset + size);
  }
  for (uint64_t i = 0; i < shnum; ++i) {
    if (!read(static_cast<uint32_t>(shoff + i * shentsize), std::span<uint8_t>(e.data(), shentsize)))
      return std::nullopt;
    // Such a section (.bss, for example) takes no space in the file, so its size must not extend
    // the image.
    if (Le(e, l.sh_type, 4) == kShtNobits) continue;
    const uint64_t offset = Le(e, l.sh_offset, l.width), size = Le(e, l.sh_size, l.width);
    if (offset > UINT32_MAX || size > UINT32_MAX) return std::nullopt;
    end = std::max(end, offset + size);
  }
  if (end > UINT32_MAX) return std::nullopt;
  return ImageInfo{ImageKind::kElf, static_cast<uint32_t>(end)};
}

}  // namespace

std::optional<ImageInfo> ExecutableImage(ReadAt read) {
  // Six bytes reach both DOS size fields and the ELF class and byte order; a shorter file is
  // rejected.
  std::array<uint8_t, 6> h{};
  if (!read(0, h)) return std::nullopt;
  if ((h[0] == 'M' && h[1] == 'Z') || (h[0] == 'Z' && h[1] == 'M')) return DosImage(h);
  if (h[0] == 0x7F && h[1] == 'E' && h[2] == 'L' && h[3] == 'F' && h[5] == 1 /* little-endian */) {
    if (h[4] == 1) return ElfImage(read, kElf32);
    if (h[4] == 2) return ElfImage(read, kElf64);
  }
  return std::nullopt;
}

}  // namespace quirn
