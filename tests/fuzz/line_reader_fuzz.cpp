// The line reader on any text, over a file with a small window and over the text in memory.
// Both must cut the same lines under the same settings; with the plain settings the lines
// joined with their line ends give back the text with TABs expanded.
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.hpp"
#include "txtpack/line_reader/buffered_reader.hpp"
#include "txtpack/line_reader/memory_reader.hpp"
#include "txtpack/line_reader/read_line.hpp"

namespace {

using quirn::txtpack::BufferedReader;
using quirn::txtpack::TextReader;
using quirn::txtpack::LongString;
using quirn::txtpack::ReadLineSettings;

std::vector<std::string> Lines(TextReader& reader, const ReadLineSettings& settings) {
  std::vector<std::string> lines;
  for (;;) {
    LongString line;
    quirn::txtpack::ReadLine(line, reader, settings);
    if (line.IsNull()) return lines;
    lines.emplace_back(line.View());
    if (lines.size() > 200000) quirn::fuzz::Broken("the reader does not come to an end");
  }
}

// The text cut at CR LF, LF CR, CR and LF, with TABs expanded to the next multiple of 8.
std::vector<std::string> PlainLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      const char other = c == '\r' ? '\n' : '\r';
      if (i + 1 < text.size() && text[i + 1] == other) ++i;
      lines.push_back(line);
      line.clear();
    } else if (c == '\t') {
      line.append(8 - line.size() % 8, ' ');
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

// Input: two bytes of settings (window size, line limit, cut at break, raw mode), then the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quirn::fuzz::Broken;
  if (size < 2 || size > 8002) return -1;
  const uint16_t window = static_cast<uint16_t>(16 + (data[0] & 0x3F) * 17);
  ReadLineSettings chosen;
  chosen.MaxLineLength = (data[1] & 0x80) ? static_cast<uint16_t>(1 + (data[1] & 0x3F) * 3) : ReadLineSettings::kNoLimit;
  chosen.CutAtBreak = (data[1] & 0x40) != 0;
  chosen.RawMode = (data[0] & 0x40) != 0;
  std::string text(quirn::fuzz::AsText(data + 2, size - 2));
  quirn::fuzz::WriteHostFile("TEXT.TXT", text);

  quirn::Machine& m = quirn::fuzz::ReusedMachine();
  const int code = quirn::RunProgram(m, [&](quirn::Machine& mm, const std::vector<std::string>&) {
    for (const ReadLineSettings& settings : {chosen, ReadLineSettings{}}) {
      BufferedReader file(mm, quirn::ShortString("TEXT.TXT"), window, nullptr, 0, true);
      quirn::txtpack::MemoryReader memory(mm.runtime, quirn::FarBytes(text.data()),
                                          static_cast<uint16_t>(text.size()), true);
      const std::vector<std::string> from_file = Lines(file, settings);
      if (from_file != Lines(memory, settings)) Broken("the file and memory readers cut different lines");
      file.Done();
      memory.Done();
      if (!settings.RawMode && settings.MaxLineLength == ReadLineSettings::kNoLimit && from_file != PlainLines(text))
        Broken("the lines do not give back the text");
    }
    return 0;
  });
  quirn::fuzz::CheckLeftClean(m);
  if (code != 0) Broken("the reader stopped the program with " + std::to_string(code));
  return 0;
}
