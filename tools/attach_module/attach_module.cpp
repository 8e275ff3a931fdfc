/*
 * Joins a host program and a viewer module into one executable file. AttachMain reads both files
 * into memory and hands them to Attach, which has CheckModule verify the module's tail, copies the
 * host's image and puts the module behind it. Both inputs are measured by the same image rule
 * through ImageOf, and so is the joined result. Refusals travel back as nullopt with a reason in
 * `error`, which AttachMain prints before it returns 1. Nothing is written until all checks have
 * passed.
 */
#include "tools/attach_module/attach_module.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>

#include "common/overlay_block.hpp"
#include "platform/image_size.hpp"

namespace quirn::attach {

namespace {

std::optional<ImageInfo> ImageOf(const std::vector<uint8_t>& file) {
  return ExecutableImage([&file](uint32_t offset, std::span<uint8_t> out) {
    // The offset is compared first so that the unsigned subtraction cannot wrap. With 100 bytes, a
    // read of 16 at offset 90 fails because only 10 are left.
    if (offset > file.size() || file.size() - offset < out.size()) return false;
    std::copy_n(file.begin() + offset, out.size(), out.begin());
    return true;
  });
}

bool ReadWhole(const std::string& name, std::vector<uint8_t>& bytes) {
  std::ifstream in(name, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file that cannot be opened leaves the stream failed without end-of-file, so neither test
  // holds; an empty file counts as read.
  return in.good() || in.eof();
}

int Fail(const std::string& message) {
  std::cerr << "attach-module: " << message << '\n';
  return 1;
}

}  // namespace

std::optional<uint32_t> CheckModule(const std::vector<uint8_t>& module, std::string& error) {
  const std::optional<ImageInfo> image = ImageOf(module);
  if (!image) {
    error = "the module is no executable";
    return std::nullopt;
  }
  const uint64_t block_at = image->image_end;
  const uint64_t info_at = block_at + kOverlayBlockSize;
  // Must come before the parsing below, which takes fixed-size pieces at these two offsets and
  // relies on the bytes being there.
  if (module.size() < info_at + kFileInformationSize) {
    error = "the module ends inside its overlay-information block or file-information record";
    return std::nullopt;
  }
  const OverlayBlock block =
      ParseOverlayBlock(std::span(module).subspan(block_at).first<kOverlayBlockSize>());
  if (!block.IsViewerModule()) {
    error = "no \"QOVS\" overlay-information block behind the module's image";
    return std::nullopt;
  }
  const FileInformation info =
      ParseFileInformation(std::span(module).subspan(info_at).first<kFileInformationSize>());
  if (info.TextOffset != 0 || info.TextSize != 0) {
    error = "the module's file-information record is not empty";
    return std::nullopt;
  }
  // Added in 64 bits: in 32 bits a TableStart of FFFFFFF0h with a TableSize of 20h would wrap to
  // 10h. The area must end exactly at the end of the file, but it may start later than directly
  // behind the record.
  const uint64_t end = uint64_t{block.TableStart} + block.TableSize;
  if (block.TableStart < info_at + kFileInformationSize || end != module.size()) {
    error = "the module's table area (TableStart " + std::to_string(block.TableStart) + ", TableSize " +
            std::to_string(block.TableSize) + ") does not end the " + std::to_string(module.size()) +
            "-byte file";
    return std::nullopt;
  }
  return static_cast<uint32_t>(end);
}

std::optional<std::vector<uint8_t>> Attach(const std::vector<uint8_t>& host,
                                           const std::vector<uint8_t>& module, std::string& error) {
  const std::optional<ImageInfo> image = ImageOf(host);
  if (!image) {
    error = "the host program is no executable";
    return std::nullopt;
  }
  if (!CheckModule(module, error)) return std::nullopt;
  // Whatever follows the host's image is dropped, so a module attached earlier is replaced, not
  // stacked.
  std::vector<uint8_t> out(host.begin(), host.begin() + image->image_end);
  // The module goes in unchanged; its TableStart still counts from the module's own first byte,
  // not from the start of the joined file.
  out.insert(out.end(), module.begin(), module.end());
  // What the program finds when it reads its own header must be the image just copied.
  const std::optional<ImageInfo> joined = ImageOf(out);
  if (!joined || joined->image_end != image->image_end) {
    error = "the module behind the image changes what the image rule finds";
    return std::nullopt;
  }
  return out;
}

int AttachMain(const std::vector<std::string>& args) {
  if (args.size() != 3) return Fail("usage: attach-module HOST MODULE OUT");
  std::vector<uint8_t> host, module;
  if (!ReadWhole(args[0], host)) return Fail("cannot read " + args[0]);
  if (!ReadWhole(args[1], module)) return Fail("cannot read " + args[1]);
  std::string error;
  const auto joined = Attach(host, module, error);
  if (!joined) return Fail(error);

  struct stat st {};
  if (::stat(args[0].c_str(), &st) != 0) return Fail("cannot read " + args[0]);
  // Written beside the target and renamed, so a failed build leaves no half program behind.
  const std::string temp = args[2] + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(joined->data()), static_cast<std::streamsize>(joined->size()));
    // Flushing brings out write errors while they can still be reported; the end of the block then
    // closes the file before it is renamed.
    if (!out.flush()) {
      std::remove(temp.c_str());
      return Fail("cannot write " + temp);
    }
  }
  // The mask drops the file-type bits, so 0100755 becomes 0755. The mode is set before the rename,
  // so the target never appears under its name without it.
  if (::chmod(temp.c_str(), st.st_mode & 07777) != 0 || std::rename(temp.c_str(), args[2].c_str()) != 0) {
    std::remove(temp.c_str());
    return Fail("cannot write " + args[2]);
  }
  return 0;
}

}  // namespace quirn::attach
