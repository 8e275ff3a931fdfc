#include "tools/qpack/self_viewing.hpp"

#include <cstring>
#include <span>

#include "platform/image_size.hpp"

namespace quirn::qpack {

namespace {

constexpr int kOverlayBlockSize = 16;
constexpr int kFileInformationSize = 6;

bool ReadAtOffset(std::FILE* file, uint64_t offset, std::span<uint8_t> out) {
  if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return false;
  return std::fread(out.data(), 1, out.size(), file) == out.size();
}

uint32_t Le32(const uint8_t* b) {
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

}  // namespace

std::optional<TextLocation> LocateText(std::FILE* file, std::string& error) {
  const auto image = ExecutableImage(
      [file](uint32_t offset, std::span<uint8_t> out) { return ReadAtOffset(file, offset, out); });
  if (!image) {
    error = "not an executable (no MZ, ZM or ELF header)";
    return std::nullopt;
  }
  uint8_t tail[kOverlayBlockSize + kFileInformationSize];
  if (!ReadAtOffset(file, image->image_end, tail)) {
    error = "nothing behind the program image";
    return std::nullopt;
  }
  if (std::memcmp(tail, "QOVS", 4) != 0 && std::memcmp(tail, "QOVR", 4) != 0) {
    error = "no overlay-information block behind the program image";
    return std::nullopt;
  }
  const uint8_t* const info = tail + kOverlayBlockSize;
  TextLocation location{image->image_end, Le32(info),
                        static_cast<uint16_t>(info[4] | (info[5] << 8))};
  if (location.text_size == 0) {
    error = "the executable carries no text";
    return std::nullopt;
  }
  if (std::fseek(file, 0, SEEK_END) != 0 ||
      std::ftell(file) <= static_cast<long>(location.text_offset)) {
    error = "the text offset lies beyond the end of the file";
    return std::nullopt;
  }
  return location;
}

}  // namespace quirn::qpack
