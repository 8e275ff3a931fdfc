/*
 * Locates the parts of a viewer module that follow one another in a file: the executable image,
 * the overlay block right behind it and the file information after that. ReadExeHeader measures
 * the image and seeks back to its start; CheckViewerModule continues from there and fills in the
 * table and text positions. A failed step does not end the sequence, it only turns the final
 * answer to false.
 */
#include <array>

#include "common/overlay_block.hpp"
#include "platform/image_size.hpp"
#include "platform/machine.hpp"
#include "selfshow/selfshow.hpp"

namespace quirn::selfshow {

// Returns true when the header is bad. image_size is changed only if an image was recognised.
bool ReadExeHeader(Machine& m, BinaryFile& file, int32_t& image_size) {
  Runtime& rt = m.runtime;
  const uint32_t start = file.FilePos();
  bool bad = rt.IOResult() != 0;
  // The image rule reads the header where it needs to (an ELF image ends at its tables).
  auto read_at = [&](uint32_t offset, std::span<uint8_t> out) {
    uint32_t done = 0;
    file.Seek(start + offset);
    file.BlockRead(out.data(), static_cast<uint32_t>(out.size()), &done);
    return rt.IOResult() == 0 && done == out.size();
  };
  const std::optional<ImageInfo> image = bad ? std::nullopt : ExecutableImage(read_at);
  if (image)
    image_size = static_cast<int32_t>(image->image_end);
  else
    bad = true;
  file.Seek(start);
  if (rt.IOResult() != 0) bad = true;
  return bad;
}

bool CheckViewerModule(SelfShow& s) {
  Runtime& rt = s.m.runtime;
  BinaryFile& own = s.OwnFile;
  bool good = !ReadExeHeader(s.m, own, s.ModuleImageSize);
  const uint32_t start = own.FilePos();
  own.Seek(start + static_cast<uint32_t>(s.ModuleImageSize));
  // IOResult stands left of && so that it is called even after an earlier step has failed.
  good = rt.IOResult() == 0 && good;

  std::array<uint8_t, kOverlayBlockSize> block_bytes{};
  uint32_t done = 0;
  own.BlockRead(block_bytes.data(), kOverlayBlockSize, &done);
  good = rt.IOResult() == 0 && done == kOverlayBlockSize && good;
  const OverlayBlock block = ParseOverlayBlock(block_bytes);
  good = block.IsViewerModule() && good;
  s.TableStart = block.TableStart;
  s.TableSize = block.TableSize;

  std::array<uint8_t, kFileInformationSize> info_bytes{};
  own.BlockRead(info_bytes.data(), kFileInformationSize, &done);
  good = rt.IOResult() == 0 && done == kFileInformationSize && good;
  const FileInformation info = ParseFileInformation(info_bytes);
  s.TextOffset = info.TextOffset;
  s.TextSize = info.TextSize;
  // An empty text is placed at the end of the table: start 5000 and size 300 give offset 5300.
  if (s.TextSize == 0) s.TextOffset = s.TableStart + s.TableSize;
  return good;
}

}  // namespace quirn::selfshow
