/*
 * Finds the compressed text of an executable by following the records behind its program image.
 * ExecutableImage supplies the image end, the overlay block and the information record are read
 * there in one piece, and the recorded size and offset are checked before they are returned. Each
 * failed step fills error and gives nullopt. The searches move the file position, so a caller must
 * seek before reading the text.
 */
#include "tools/qpack/self_viewing.hpp"

#include <array>
#include <span>

#include "common/overlay_block.hpp"
#include "platform/image_size.hpp"

namespace quirn::qpack {

namespace {

bool ReadAtOffset(std::FILE* file, uint64_t offset, std::span<uint8_t> out) {
  if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return false;
  // A short read counts as failure, so out is completely filled whenever this returns true.
  return std::fread(out.data(), 1, out.size(), file) == out.size();
}

}  // namespace

std::optional<TextLocation> LocateText(std::FILE* file, std::string& error) {
  const auto image = ExecutableImage(
      [file](uint32_t offset, std::span<uint8_t> out) { return ReadAtOffset(file, offset, out); });
  if (!image) {
    error = "not an executable (no MZ, ZM or ELF header)";
    return std::nullopt;
  }
  std::array<uint8_t, kOverlayBlockSize + kFileInformationSize> tail{};
  if (!ReadAtOffset(file, image->image_end, tail)) {
    error = "nothing behind the program image";
    return std::nullopt;
  }
  const OverlayBlock block = ParseOverlayBlock(std::span(tail).first<kOverlayBlockSize>());
  if (!block.IsViewerModule() && !block.HasTables()) {
    error = "no overlay-information block behind the program image";
    return std::nullopt;
  }
  const FileInformation info = ParseFileInformation(std::span(tail).last<kFileInformationSize>());
  TextLocation location{image->image_end, info.TextOffset, info.TextSize};
  if (location.text_size == 0) {
    error = "the executable carries no text";
    return std::nullopt;
  }
  // An offset equal to the file size is refused too: in a file of 1000 bytes, 999 passes and 1000
  // does not.
  if (std::fseek(file, 0, SEEK_END) != 0 ||
      std::ftell(file) <= static_cast<long>(location.text_offset)) {
    error = "the text offset lies beyond the end of the file";
    return std::nullopt;
  }
  return location;
}

}  // namespace quirn::qpack
