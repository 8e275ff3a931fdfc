// Build step: turns the linked viewer into the module file, in place. Behind the program's
// image come the overlay-information block "QOVS" (FF FF FF FF 00 00 carried, TableStart,
// TableSize), an empty FileInformation (the module carries no text) and the configuration
// block with the carried palette and settings.
//
//   make-module-file LINKED_VIEWER
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/overlay_block.hpp"
#include "platform/image_size.hpp"
#include "viewmod/module_settings.hpp"

namespace {

int Fail(const std::string& what) {
  std::fprintf(stderr, "make-module-file: %s\n", what.c_str());
  return 1;
}

void PutLe(std::vector<uint8_t>& out, uint32_t v, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return Fail("usage: make-module-file LINKED_VIEWER");
  const std::string path = argv[1];
  std::vector<uint8_t> bytes;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail("cannot open " + path);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const auto image = quirn::ExecutableImage([&bytes](uint32_t offset, std::span<uint8_t> out) {
    if (offset > bytes.size() || bytes.size() - offset < out.size()) return false;
    std::memcpy(out.data(), bytes.data() + offset, out.size());
    return true;
  });
  if (!image) return Fail(path + " is no executable");
  // Readers look for the block right at the image end; a tail already there (or anything else
  // behind the image) would be in the way.
  if (image->image_end != bytes.size()) return Fail(path + " holds data behind its image");

  std::vector<uint8_t> tail;
  const auto magic = quirn::kViewerModuleMagic;
  tail.insert(tail.end(), magic.begin(), magic.end());
  PutLe(tail, 0xFFFFFFFFu, 4);
  PutLe(tail, 0, 2);
  PutLe(tail, image->image_end + quirn::kOverlayBlockSize + quirn::kFileInformationSize, 4);
  PutLe(tail, quirn::viewmod::kConfigBlockSize, 2);
  tail.resize(tail.size() + quirn::kFileInformationSize, 0);
  const auto block = quirn::viewmod::CarriedConfigBlock();
  tail.insert(tail.end(), block.begin(), block.end());

  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(reinterpret_cast<const char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
  if (!out.flush()) return Fail("cannot write " + path);
  return 0;
}
