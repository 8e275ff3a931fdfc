// The redirections of a command tail on any text: the tail is cut before the first "<" or ">",
// each target is a name without delimiters, and the targets written out again read the same.
#include <string>

#include "switch/redirection.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using quirn::ShortString;
using quirn::switcher::RedirectionTargets;

std::string WrittenOut(const std::string& tail, const RedirectionTargets& t) {
  std::string s = tail;
  static const char* const kSymbols[3] = {"<", ">", ">&"};
  for (int n = 0; n < 3; ++n) {
    std::string name = t.target[n].Str();
    if (name.empty()) continue;
    std::string symbol = kSymbols[n];
    if (name[0] == '>') {  // appending
      symbol += '>';
      name.erase(0, 1);
    }
    // A blank keeps a name that starts with "&" from joining the symbol.
    s += symbol + ' ' + name + ' ';
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quirn::fuzz::Broken;
  if (size > 255) return -1;
  const std::string original(quirn::fuzz::AsText(data, size));
  ShortString tail(original);
  RedirectionTargets targets;
  if (!quirn::switcher::ParseRedirections(tail, targets)) return 0;

  const size_t first = original.find_first_of("<>");
  if (tail.Str() != original.substr(0, first)) Broken("the tail is not cut before the first redirection");
  for (int n = 0; n < 3; ++n) {
    std::string name = targets.target[n].Str();
    if (n > 0 && !name.empty() && name[0] == '>') name.erase(0, 1);  // the append mark
    if (targets.target[n].Length() > 0 && name.empty()) Broken("a redirection without a name");
    for (char c : name)
      if (quirn::switcher::IsDelimiter(c)) Broken("a delimiter inside a redirection name");
  }
  const std::string again = WrittenOut(tail.Str(), targets);
  if (again.size() > 255) return 0;
  ShortString reread(again);
  RedirectionTargets second;
  if (!quirn::switcher::ParseRedirections(reread, second) || reread.Str() != tail.Str())
    Broken("the written-out redirections are not read back");
  for (int n = 0; n < 3; ++n)
    if (second.target[n].Str() != targets.target[n].Str()) Broken("a written-out redirection reads differently");
  return 0;
}
