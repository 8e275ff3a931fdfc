#pragma once
// The size of an executable's load image: where data appended behind the program begins.
//   DOS files ("MZ" or "ZM"): pages x 512, less (512 - bytes in the last page) when that is not 0.
//   ELF files (host executables): the end of whichever lies last of the section header table,
//   the program header table, and the file data of every section and segment.
#include <cstdint>
#include <optional>
#include <span>

#include "platform/function_ref.hpp"

namespace quirn {

enum class ImageKind { kDos, kElf };

struct ImageInfo {
  ImageKind kind;
  uint32_t image_end;  // file offset just after the image
};

// Reads `out.size()` bytes at `offset`; false when the file has fewer.
using ReadAt = FunctionRef<bool(uint32_t offset, std::span<uint8_t> out)>;

// nullopt when the file is neither kind, or its headers are cut short or cannot be right.
std::optional<ImageInfo> ExecutableImage(ReadAt read);

}  // namespace quirn
