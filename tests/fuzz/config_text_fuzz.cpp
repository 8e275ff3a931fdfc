// The configuration text reader on any text: what a text compiles into (the record, the lists,
// the tables and the outcome with its line number) must not depend on where the reader's buffer
// happens to end.
#include <string>

#include "tests/cfgcomp/text_run.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using quirn::cfgcomp::Configuration;
using quirn::cfgcomp::test::TextRun;

// Everything the compiler writes or reports, in one comparable string.
std::string Compiled(const TextRun& run) {
  const Configuration& c = run.config;
  std::string s(reinterpret_cast<const char*>(c.record.Bytes().data()), c.record.Bytes().size());
  s += '|' + std::to_string(run.reader().ParseError) + ',' + std::to_string(run.reader().ErrorLine) + ',' +
       run.reader().ErrorText.Str() + ',' + std::to_string(run.reader().LineNo) + ',' + std::to_string(c.Wrap);
  s.append(reinterpret_cast<const char*>(c.DefChrTab.data()), c.DefChrTab.size());
  s.append(reinterpret_cast<const char*>(c.DefAttrTab.data()), c.DefAttrTab.size());
  for (const auto& name : c.ExeFile) s += "|exe " + name.Str();
  for (const auto& e : c.CharTables.entries)
    s += "|chr " + e.TableName->Str() + ' ' + std::to_string(e.FirstChar) + ' ' + e.NewChars.Str();
  for (const auto& e : c.AttrTables.entries)
    s += "|attr " + e.TableName->Str() + ' ' + std::to_string(e.BegChar) + ' ' + std::to_string(e.EndChar) + ' ' +
         std::to_string(e.Flags) + ' ' + std::to_string(e.AttributeByte);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(quirn::fuzz::AsText(data, size));
  const TextRun whole(text, 65535);
  const TextRun pieces(text, static_cast<uint32_t>(1 + size % 61));
  if (Compiled(whole) != Compiled(pieces)) quirn::fuzz::Broken("the text compiles differently across buffer ends");
  return 0;
}
