#pragma once
// The tail that viewer executables carry right behind their program image (little-endian):
//   overlay-information block, 16 bytes:
//      0  magic "QOVR" (an executable with a table area) or "QOVS" (one without: the module)
//      4  six bytes carried unchanged
//     10  TableStart, 32-bit: file offset of the area behind the image
//     14  TableSize, 16-bit: the length of that area
//   file-information record, 6 bytes right behind the block (viewer module only):
//      0  TextOffset, 32-bit: file offset of the compressed text
//      4  TextSize, 16-bit: length of the text it decodes to
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace quirn {

inline constexpr uint32_t kOverlayBlockSize = 16;
inline constexpr uint32_t kTableStartField = 10;
inline constexpr uint32_t kTableSizeField = 14;
inline constexpr uint32_t kFileInformationSize = 6;
inline constexpr std::string_view kWithTablesMagic = "QOVR";
inline constexpr std::string_view kViewerModuleMagic = "QOVS";

struct OverlayBlock {
  std::string_view Magic() const { return std::string_view(magic.data(), magic.size()); }
  bool HasTables() const { return Magic() == kWithTablesMagic; }
  bool IsViewerModule() const { return Magic() == kViewerModuleMagic; }

  std::array<char, 4> magic{};
  uint32_t TableStart = 0;
  uint16_t TableSize = 0;
};

struct FileInformation {
  uint32_t TextOffset = 0;
  uint16_t TextSize = 0;
};

OverlayBlock ParseOverlayBlock(std::span<const uint8_t, kOverlayBlockSize> bytes);
FileInformation ParseFileInformation(std::span<const uint8_t, kFileInformationSize> bytes);
std::array<uint8_t, kFileInformationSize> FileInformationBytes(const FileInformation& info);

}  // namespace quirn
