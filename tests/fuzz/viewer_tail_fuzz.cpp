// The viewer module's reading of its own file on any file: the tail behind the image, the
// configuration block and the text. A text it accepts is exactly what the stream at TextOffset
// decodes to, and no setting that is divided by or stepped with is left at 0.
#include <cstring>
#include <memory>
#include <string>

#include "tests/fuzz/fuzz_support.hpp"
#include "viewmod/decompress_text.hpp"
#include "viewmod/module_loading.hpp"
#include "viewmod/viewer_state.hpp"

namespace {

struct Stream {
  const uint8_t* in;
  size_t size;
  size_t pos;
  std::string out;
};

uint16_t Read(void* user_data, uint8_t* buffer, uint16_t* count) {
  auto& s = *static_cast<Stream*>(user_data);
  const size_t n = s.pos < s.size ? std::min<size_t>(s.size - s.pos, *count) : 0;
  std::memcpy(buffer, s.in + s.pos, n);
  s.pos += n;
  *count = static_cast<uint16_t>(n);
  return 0;
}

uint16_t Write(void* user_data, const uint8_t* buffer, uint16_t count) {
  auto& s = *static_cast<Stream*>(user_data);
  s.out.append(reinterpret_cast<const char*>(buffer), count);
  return s.out.size() > 65535 ? 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quirn::fuzz::Broken;
  quirn::fuzz::WriteHostFile("PROGRAM.EXE", quirn::fuzz::AsText(data, size));
  quirn::Machine& m = quirn::fuzz::ReusedMachine();
  quirn::viewmod::ViewerState s;
  bool loaded = false;
  const int code = quirn::RunProgram(m, [&](quirn::Machine& mm, const std::vector<std::string>&) {
    if (!quirn::viewmod::ReadModuleTail(mm, s)) return 0;
    quirn::viewmod::LoadModuleConfig(mm, s);
    const auto& c = s.settings;
    if (c.Speed == 0 || c.ReaderSpeed == 0 || c.AccelDiv == 0 || c.WinSpeedDiv == 0 || c.MsSensX == 0 || c.MsSensY == 0)
      Broken("a setting that is divided by or stepped with is 0");
    loaded = quirn::viewmod::LoadText(mm, s);
    return 0;
  });
  if (code != 0) Broken("the module stopped with " + std::to_string(code));
  if (loaded) {
    Stream stream{data, size, s.file.TextOffset, {}};
    auto work = std::make_unique<uint8_t[]>(quirn::viewmod::DecompressWorkSize());
    const uint16_t result = quirn::viewmod::DecompressText(&stream, Read, Write, work.get());
    if (result != 0 || stream.out.size() != s.file.TextSize ||
        std::memcmp(stream.out.data(), s.view.TextBuffer.Near(), s.file.TextSize) != 0)
      Broken("an accepted text is not what its stream holds");
  }
  s.view.reader.reset();
  if (!s.view.TextBuffer.IsNull()) m.runtime.FreeMem(s.view.TextBuffer.Near(), s.file.TextSize);
  quirn::fuzz::CheckLeftClean(m);
  return 0;
}
