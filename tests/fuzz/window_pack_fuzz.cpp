// TABSQZ's quick way on any text: the lines it packs straight from the read window must come
// out exactly as ReadLine and PackLine give them, at every level and window size.
#include <string>
#include <string_view>

#include "platform/runtime/binary_file.hpp"
#include "tests/fuzz/fuzz_support.hpp"
#include "txtpack/line_reader/buffered_reader.hpp"
#include "txtpack/line_reader/read_line.hpp"
#include "txtpack/line_writer.hpp"
#include "txtpack/pack_line.hpp"
#include "txtpack/pack_window_lines.hpp"

namespace {

using namespace quirn;
using namespace quirn::txtpack;

// TEXT.TXT packed into `name`, each line by ReadLine and PackLine, or by the quick way wherever
// it takes the line.
void Pack(Machine& m, uint16_t window, uint8_t level, std::string_view line_end, bool quick, const char* name) {
  BufferedReader reader(m, ShortString("TEXT.TXT"), window, nullptr, 0, true);
  BinaryFile output(m);
  output.Assign(name);
  output.Rewrite();
  {
    LineWriter writer(m.runtime, output);
    LongString line;
    while (!reader.AtEnd) {
      line.Release();
      if (quick && PackWindowLines(reader, writer, level, line_end)) continue;
      ReadLine(line, reader);
      if (line.IsNull()) break;
      if (level > 0) PackLine(line, level);
      if (line.Length() > 0) writer.Write(line.View());
      if (line.Length() > 0 || level != 3) writer.Write(line_end);
    }
    writer.Flush();
  }
  if (reader.Pos != reader.Size) fuzz::Broken("the text was not read to its end");
  reader.Done();
  output.Close();
}

}  // namespace

// Input: one byte of settings (window size, level, line end), then the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 40001) return -1;
  static constexpr uint16_t kWindows[] = {17, 64, 65, 97, 130, 1000, 4096, 16384};
  const uint16_t window = kWindows[data[0] & 7];
  const auto level = static_cast<uint8_t>((data[0] >> 3) & 3);
  const std::string_view line_end = (data[0] & 0x20) ? "\n" : "\r\n";
  fuzz::WriteHostFile("TEXT.TXT", fuzz::AsText(data + 1, size - 1));

  Machine& m = fuzz::ReusedMachine();
  const int code = RunProgram(m, [&](Machine& mm, const std::vector<std::string>&) {
    Pack(mm, window, level, line_end, false, "LINES.TXT");
    Pack(mm, window, level, line_end, true, "QUICK.TXT");
    return 0;
  });
  fuzz::CheckLeftClean(m);
  if (code != 0) fuzz::Broken("packing stopped the program with " + std::to_string(code));
  if (fuzz::ReadHostFile("QUICK.TXT") != fuzz::ReadHostFile("LINES.TXT"))
    fuzz::Broken("the quick way packed other bytes than ReadLine and PackLine");
  return 0;
}
